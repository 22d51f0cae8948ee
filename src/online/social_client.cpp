/*
 * Keeps one invitations subscription per connection, sends friend and invitation requests over it,
 * and hands the server's answers to the friend stores and to whichever views are linked. Requests
 * leave through send(), which turns them down when offline or without a proven id; answers come
 * back later through onSocialEvent(), which updates the stores before it tells a view.
 * subscribeAsked_ is set when the subscribe request goes out and subscribed_ when the server
 * confirms it. A disconnect clears both, so the next welcome asks again.
 */
#include "online/social_client.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "player/static_strings.h"
#include "wire/overloaded.h"

namespace parvanta {
namespace {

// Looked up at each use and not kept, so callers test it for null.
RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

// Any stored value but 0 means off: EnablePrivateRoomRequestes at 1 hides invitations.
bool switchedOff(std::string_view preference) {
    return Device::current().prefs().getInt(std::string(preference)) != 0;
}

}  // namespace

SocialClient::SocialClient(NextTable& table, Links links) : table_(table), links_(std::move(links)) {}

void SocialClient::connectToChat() {
    const RealtimeClient* c = realtime();
    // Repeated calls do no harm, as subscribeAsked_ stops a second request. When the connection is
    // not ready nothing has to be remembered: onConnectedToMaster() subscribes by itself.
    if (c && c->isConnectedAndReady() && !c->offlineMode() && !subscribeAsked_) subscribe();
}

void SocialClient::onConnectedToMaster() {
    // A welcome of the room connection: a new connection knows nothing of
    // the last one's subscription. Leaving a room also comes back here, and
    // the subscription holds then: it is not asked again.
    const RealtimeClient* c = realtime();
    if (!c || c->offlineMode() || subscribeAsked_) return;
    subscribe();
}

// The friends stay in the book and only their status there is set to offline; statuses_ keeps what
// was last recorded.
void SocialClient::onDisconnected(DisconnectCause) {
    subscribed_ = false;
    // Left set, this would make the next welcome return early and the new connection would never
    // be subscribed.
    subscribeAsked_ = false;
    // Presence comes again with the next connection's subscription.
    for (const wire::Friend& peer : friends_.friends()) friends_.setStatus(peer.userId, wire::kStatusOffline);
    friendsChanged();
}

void SocialClient::subscribe() {
    const Identity me = links_.identity();
    if (!me.proven) {
        logInfo("Social: no proven user id; friends and invitations are unavailable");
        return;
    }
    // A request that could not be sent leaves the flag false, so the next welcome or
    // connectToChat() tries again.
    subscribeAsked_ = send(wire::Subscribe{std::string(wire::kInvitationsChannel)}, "subscribe");
}

// `what` only names the request in the log. True means that the client took the message, not that
// the server agreed: a refusal arrives later as SocialFailed.
bool SocialClient::send(const wire::SocialRequestMessage& request, const char* what) {
    RealtimeClient* c = realtime();
    if (!c || c->offlineMode() || !links_.identity().proven) {
        logInfo(std::string("Social: ") + what + " needs the server; there is no connection");
        return false;
    }
    if (!c->sendSocial(request)) {
        logInfo(std::string("Social: ") + what + " not sent; the connection is not ready");
        return false;
    }
    return true;
}

bool SocialClient::listFriends() { return send(wire::ListFriends{}, "the friends list"); }

bool SocialClient::challengeFriend(const std::string& userId, int fee, const std::string& roomCode) {
    const std::string text = invitationText(links_.identity().nickName, fee, roomCode);
    if (!send(wire::SendPrivateMessage{userId, text}, "an invitation")) return false;
    // Set only after the message went out; a failed send leaves the friend invited before in
    // place.
    invitationId_ = userId;
    return true;
}

// Only remembers the friend; onCreatedRoom() does the inviting. A second call before that replaces
// the first, and an empty id cancels it.
void SocialClient::inviteIntoNextRoom(const std::string& userId) { inviteIntoNextRoom_ = userId; }

bool SocialClient::requestFriend(const std::string& userId) {
    return send(wire::RequestFriend{userId}, "a friend request");
}

bool SocialClient::answerFriendRequest(const std::string& fromUserId, bool accept) {
    return send(wire::AnswerFriendRequest{fromUserId, accept}, "the answer to a friend request");
}

bool SocialClient::removeFriend(const std::string& userId) {
    return send(wire::RemoveFriend{userId}, "removing a friend");
}

void SocialClient::onCreatedRoom() {
    if (inviteIntoNextRoom_.empty()) return;
    // Taken out before the checks, so an invitation serves one created room at most: if that room
    // turns out not to be private, the friend is not invited into some later one.
    const std::string friendId = std::exchange(inviteIntoNextRoom_, {});
    const RealtimeClient* c = realtime();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    // The receiving device refuses any code that is not six digits, so such a room name is stopped
    // here.
    if (!room || !isPrivateRoomCode(room->name)) {
        logWarning("Social: the room made for an invitation is no private room; nobody is invited");
        return;
    }
    // The fee is read at this moment, so payoutCoins must already hold the new room's fee. With
    // 500 and a room named 042917 the text ends in ";500;042917".
    challengeFriend(friendId, table_.payoutCoins, room->name);
}

void SocialClient::onSocialEvent(const wire::SocialEventMessage& event) {
    // A lambda that names its message type wins over the generic one at the end, which ignores
    // every other type without a log line.
    std::visit(Overloaded{
                   [this](const wire::Subscribed&) {
                       subscribed_ = true;
                       send(wire::SetStatus{wire::kStatusOnline}, "the online status");
                   },
                   [this](const wire::FriendStatus& status) { onStatus(status); },
                   [this](const wire::PrivateMessage& message) { onPrivateMessage(message); },
                   [this](const wire::FriendAdded& added) {
                       // Added to the book first, so a view that looks the friend up during
                       // friendAdded() finds the entry.
                       friends_.add(added.peer);
                       statuses_.record(added.peer.userId, added.peer.status);
                       logInfo("Social: " + added.peer.nickName + " is now a friend");
                       if (friendsView_) friendsView_->friendAdded(added.peer);
                       friendsChanged();
                   },
                   [this](const wire::FriendRemoved& removed) {
                       // Only the book forgets the user; the pair in statuses_ stays, as
                       // FriendStatuses has no removal.
                       friends_.remove(removed.userId);
                       friendsChanged();
                   },
                   [this](const wire::FriendList& list) {
                       // Statuses are merged while the book is replaced whole: a user missing from
                       // the new list leaves the book but keeps the last recorded status.
                       for (const wire::Friend& peer : list.friends) statuses_.record(peer.userId, peer.status);
                       friends_.replace(list.friends);
                       friendsChanged();
                   },
                   [this](const wire::SocialFailed& failure) {
                       logInfo("Social: " + failure.op + " refused (" + std::to_string(failure.code) + ": " +
                               failure.message + ")");
                       // The op is not checked: the view hears of a refusal whichever request it
                       // answers, and failure.op tells which.
                       if (friendsView_) friendsView_->socialFailed(failure);
                   },
                   // The leaderboard's and the usage upload's own.
                   [](const auto&) {},
               },
               event);
}

// The status is recorded for any user, while the book changes only for a friend; its false for a
// stranger is ignored.
void SocialClient::onStatus(const wire::FriendStatus& status) {
    statuses_.record(status.userId, status.status);
    friends_.setStatus(status.userId, status.status);
    friendsChanged();
}

void SocialClient::onPrivateMessage(const wire::PrivateMessage& message) {
    const Identity me = links_.identity();
    // Done before the invitation test, because any private message from the invited friend counts
    // as the answer, whatever its text.
    if (!invitationId_.empty() && invitationId_ == message.fromUserId) invitationId_.clear();
    // The server never sends one's own messages back, but a second device
    // of the same user could: it is no invitation to oneself.
    if (message.fromUserId == me.userId || !looksLikeInvitation(message.text)) return;
    const InvitationReading reading = readInvitation(message.text);
    if (!reading.invitation) {
        logWarning("Social: an invitation from " + message.fromUserId + " is ignored: " + reading.refusal);
        return;
    }
    // An invitation stopped by this or a later test is dropped, not kept for another time. The
    // preference is read for each message, so a change takes effect with the next one.
    if (switchedOff(PreferenceKeys::EnablePrivateRoomRequestes)) {
        logInfo("Invitations OFF: the invitation from " + message.fromUserId + " is not shown");
        return;
    }
    // An unset inMatch counts as no match. links_.identity has no such test and must be set, since
    // calling an empty std::function throws.
    if (links_.inMatch && links_.inMatch()) {
        logInfo("Social: an invitation from " + message.fromUserId + " arrived during a match; it is not shown");
        return;
    }
    if (!invitationView_) {
        logInfo("Social: an invitation from " + message.fromUserId + " arrived outside the menu; it is not shown");
        return;
    }
    invitationView_->showInvitation(*reading.invitation, message.fromUserId);
}

void SocialClient::friendsChanged() {
    if (friendsView_) friendsView_->friendsChanged();
}

}  // namespace parvanta
