/*
 * Receives friend requests from the match and sends back the player's answer. onEvent passes a
 * request through its checks and only then stores the asker's id and opens the dialog; accept and
 * reject both end in answer, which uses that id up. onSocialEvent separately shows a short notice
 * when a friendship is made. awake and onDestroy pair the registration for these callbacks.
 */
#include "ui/friend_request_dialog.h"

#include "online/online_links.h"
#include "online/online_session.h"
#include "online/social_friend_request.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"
#include "wire/match_codes.h"

namespace parvanta {
namespace {

constexpr double kNoticeSeconds = 4.0;

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

}  // namespace

void FriendRequestDialog::awake() {
    if (RealtimeClient* c = realtime()) {
        c->addCallbackTarget(this);
        registered_ = true;
    }
}

void FriendRequestDialog::onDestroy() {
    // Looked up again instead of kept from awake, so a client that has gone in the meantime is
    // simply skipped.
    if (registered_)
        if (RealtimeClient* c = realtime()) c->removeCallbackTarget(this);
    registered_ = false;
}

void FriendRequestDialog::onEvent(const RealtimeEvent& event) {
    if (event.code != code(RoomEventCode::AddFriend)) return;
    const auto* payload = std::get_if<std::string>(&event.payload);
    const std::optional<FriendRequestNote> note = payload ? readFriendRequest(*payload) : std::nullopt;
    if (!note) {
        logWarning("Friend request: a malformed message 177 from actor " + std::to_string(event.senderActor) +
                   " is ignored");
        return;
    }
    if (Device::current().prefs().getInt(std::string(StaticStrings::FriendsRequestesKey)) != 0) {
        logInfo("Friend requests OFF: the request of " + note->askerName + " is not shown");
        return;
    }
    const OnlineSession* session = OnlineLinks::current().session;
    if (!session || note->targetNick != session->matchNickName()) return;  // meant for another player
    // The server stamps who sent the message: a request in another's name
    // would be answered to the wrong person.
    if (!event.senderUserId.empty() && event.senderUserId != note->askerId) {
        logWarning("Friend request: actor " + std::to_string(event.senderActor) + " asks in the name of " +
                   note->askerId + "; ignored");
        return;
    }
    // A newer request replaces the one on screen, id and text together, so the answer goes to the
    // person named there.
    askerId_ = note->askerId;
    if (text) text->text = note->askerName + kWantsText;
    if (dialog) dialog->setActive(true);
}

void FriendRequestDialog::onSocialEvent(const wire::SocialEventMessage& event) {
    const auto* added = std::get_if<wire::FriendAdded>(&event);
    if (!added || !notice) return;
    notice->text = added->peer.nickName + " is now your friend";
    notice->setActive(true);
    Element* shown = notice;
    // Drops the timer of an earlier notice, which would otherwise hide this one before its four
    // seconds are over.
    cancelInvoke("hideFriendNotice");
    invoke("hideFriendNotice", kNoticeSeconds, [shown] { shown->setActive(false); });
}

void FriendRequestDialog::accept() { answer(true); }
void FriendRequestDialog::reject() { answer(false); }

void FriendRequestDialog::answer(bool accepted) {
    if (dialog) dialog->setActive(false);
    // The id is cleared after an answer, so a second tap sends nothing.
    if (askerId_.empty()) return;
    OnlineSession* session = OnlineLinks::current().session;
    if (session) session->social().answerFriendRequest(askerId_, accepted);
    askerId_.clear();
}

}  // namespace parvanta
