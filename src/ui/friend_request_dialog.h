// The match's friend-request dialog: another player of the match asks to be
// friends (match message 177, meant for the player whose nick it names). It
// shows "<name> want to add you to Friends" with accept and reject, and the
// answer goes to the server, which holds the request. Requests are not shown
// while the preference "EnableFriendsRequestes" is set (non-zero). The
// component sits on an element that stays active with the match scene.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/realtime.h"

namespace parvanta {

class FriendRequestDialog : public Behaviour, public RealtimeCallbacks {
public:
    static constexpr const char* kWantsText = " want to add you to Friends";

    FriendRequestDialog() { skipFrames(); }

    void awake() override;
    void onDestroy() override;
    void onEvent(const RealtimeEvent& event) override;
    void onSocialEvent(const wire::SocialEventMessage& event) override;

    void accept();
    void reject();

    const std::string& askerId() const { return askerId_; }

    Element* dialog = nullptr;
    Element* text = nullptr;
    Element* notice = nullptr;  // "<nick> is now your friend", for a while

private:
    void answer(bool accepted);

    std::string askerId_;
    bool registered_ = false;
};

}  // namespace parvanta
