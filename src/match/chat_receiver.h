// The table talk that arrives from the other devices: phrases (175), emojis
// (176) and memes (180), each "content;sender nick". A message is shown in
// the bubble of the seat its sender plays, and said on the match's polite
// status line. Anything else is ignored with a log line and changes nothing:
// a sender the room does not know by that nick, a phrase that is not short
// clean text, a picture number that is not a plain number below the count of
// pictures, and a message that comes sooner than kMinGapSeconds after the
// last one the same seat showed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/element.h"
#include "platform/realtime.h"

namespace parvanta {

class ChatBubble;
class PlayerObject;

// A sender's chat window holds its buttons back this long after each
// message, so that every bubble is seen before the next replaces it.
inline constexpr double kChatSendGapSeconds = 1.5;

class ChatReceiver {
public:
    // Two messages sent kChatSendGapSeconds apart may arrive closer than
    // that: the receiver allows them a third less.
    static constexpr double kMinGapSeconds = 1.0;

    // The line a listener hears the talk on (the match's status line); null: none.
    void attach(Element* announcement) { announcement_ = announcement; }
    // True when a seat shows the message.
    bool receive(const RealtimeEvent& event, const std::vector<std::shared_ptr<PlayerObject>>& seats, double now);

private:
    bool show(std::uint8_t message, const std::string& content, PlayerObject& seat);

    Element* announcement_ = nullptr;
    std::map<std::string, double> lastShown_;  // by seat id
};

// The seat's bubble, or null when it has none.
ChatBubble* chatBubbleOf(const PlayerObject& seat);

}  // namespace parvanta
