/*
 * Takes a chat event through a chain of checks and shows it only if all of them pass. receive()
 * parses the payload, compares its sender with the nick the room holds for the event's actor,
 * finds the seat and checks the gap since that seat's last message. show() then checks the content
 * itself and fills the bubble and the status line. The time in lastShown_ is written last, after
 * show() has succeeded.
 */
#include "match/chat_receiver.h"

#include <algorithm>

#include "match/chat_bubble.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/chat_packs.h"
#include "player/chat_pictures.h"
#include "player/static_game_variables.h"
#include "wire/chat_payload.h"
#include "wire/match_codes.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

// Used for log lines alone: a code that is neither emoji nor meme is called a phrase here.
const char* kindOf(std::uint8_t message) {
    if (message == code(RoomEventCode::SendChatEmojiMessage)) return "Chat emoji";
    if (message == code(RoomEventCode::SendChatMemeMessage)) return "Chat meme";
    return "Chat phrase";
}

// The nick the room knows the event's sender by; empty when it knows none.
std::string senderNick(const RealtimeEvent& event) {
    const auto* client = Device::current().find<RealtimeClient>();
    const RoomState* room = client ? client->currentRoom() : nullptr;
    if (!room) return {};
    for (const RealtimePlayer& player : room->players)
        if (player.actorNumber == event.senderActor) return player.nickName;
    return {};
}

// The pictures of one kind and how many of them a message may name.
struct PictureList {
    const std::vector<Picture>* pictures = nullptr;
    int count = 0;
};

// The count is the smaller of the configured number and the pictures really loaded. With 6 per
// pack, 4 packs and 20 pictures it is 20, so numbers 0 to 19 are accepted.
PictureList picturesFor(std::uint8_t message) {
    const StaticGameVariablesController* shelf = StaticGameVariablesController::find();
    // The default list has a count of 0, so show() refuses every number before it would use the
    // null pictures pointer.
    if (!shelf) return {};
    const bool emoji = message == code(RoomEventCode::SendChatEmojiMessage);
    const std::vector<Picture>& pictures = emoji ? shelf->emoji : shelf->meme;
    const int configured = emoji ? shelf->emojiPerPack * shelf->packsCount : shelf->memePerPack * shelf->memepacksCount;
    return {&pictures, std::min(configured, static_cast<int>(pictures.size()))};
}

}  // namespace

ChatBubble* chatBubbleOf(const PlayerObject& seat) { return seat.chatBubble ? seat.chatBubble->get<ChatBubble>() : nullptr; }

bool ChatReceiver::receive(const RealtimeEvent& event, const std::vector<std::shared_ptr<PlayerObject>>& seats, double now) {
    const std::string kind = kindOf(event.code);
    const auto* text = std::get_if<std::string>(&event.payload);
    // A payload that holds no string takes the same way out as text that fails to parse.
    const std::optional<ChatPayload> payload = text ? parseChatPayload(*text) : std::nullopt;
    if (!payload) {
        logWarning(kind + " ignored: not \"content;sender\" text of at most " + std::to_string(kMaxChatPayloadBytes) + " bytes");
        return false;
    }
    logInfo("Received message " + payload->content + " from " + payload->sender);
    // The sender in the payload is only what the sending device wrote. The actor number is looked
    // up in the room, so a player cannot speak under another's nick.
    if (senderNick(event) != payload->sender) {
        logWarning(kind + " ignored: actor " + std::to_string(event.senderActor) + " is not " + payload->sender);
        return false;
    }
    PlayerObject* seat = nullptr;
    for (const auto& candidate : seats)
        if (candidate->id == payload->sender) seat = candidate.get();
    if (!seat) {
        logWarning(kind + " ignored: " + payload->sender + " plays no seat");
        return false;
    }
    const auto last = lastShown_.find(seat->id);
    // A seat without an entry has shown nothing yet and passes. After a message shown at 10.0, one
    // at 10.9 is dropped and one at 11.0 passes.
    if (last != lastShown_.end() && now - last->second < kMinGapSeconds) {
        logWarning(kind + " ignored: " + seat->id + " sent again within " + std::to_string(kMinGapSeconds) + " s");
        return false;
    }
    if (!show(event.code, payload->content, *seat)) return false;
    // Refused messages leave the time alone, so they neither start the gap nor lengthen it.
    lastShown_[seat->id] = now;
    return true;
}

// A seat without a bubble still counts as shown: the status line is set if there is one, and the
// result is true, which starts the seat's gap.
bool ChatReceiver::show(std::uint8_t message, const std::string& content, PlayerObject& seat) {
    const std::string kind = kindOf(message);
    ChatBubble* bubble = chatBubbleOf(seat);
    if (message == code(RoomEventCode::SendChatMessage)) {
        if (const auto problem = chatPhraseProblem(content)) {
            logWarning(kind + " ignored: " + *problem);
            return false;
        }
        const std::string_view shown = shownPhrase(content);
        if (bubble) bubble->showPhrase(shown);
        if (announcement_) announcement_->text = seat.name + " says: " + std::string(shown);
        return true;
    }
    const PictureList list = picturesFor(message);
    const std::optional<int> number = parseDigits(content);
    // Numbers count from 0, so with 20 pictures "19" is the last one accepted and "20" is refused.
    // Passing this check also means list.pictures is set.
    if (!number || *number >= list.count) {
        logWarning(kind + " ignored: \"" + content + "\" is no picture number below " + std::to_string(list.count));
        return false;
    }
    const Picture& picture = (*list.pictures)[static_cast<std::size_t>(*number)];
    const bool emoji = message == code(RoomEventCode::SendChatEmojiMessage);
    const std::string name = emoji ? emojiName(*number) : memeName(*number);
    if (bubble) {
        if (emoji) bubble->showEmoji(picture, name);
        else bubble->showMeme(picture, name);
    }
    if (announcement_) announcement_->text = seat.name + (emoji ? " sends " : " sends the meme ") + name;
    return true;
}

}  // namespace parvanta
