/*
 * Offers a friend request to the person at a seat. showFor finds the seat's player in the room and
 * keeps the user id if an offer makes sense; a tap then runs askToBeFriends, which asks the server
 * first and tells the match afterwards. An empty userId_ means there is no one to ask.
 */
#include "ui/friends_seat_button.h"

#include "online/online_links.h"
#include "online/online_session.h"
#include "online/social_friend_request.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/local_player.h"
#include "wire/match_codes.h"

namespace parvanta {
namespace {

constexpr const char* kAddText = "Add friend";
constexpr const char* kSentText = "Request sent";

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

// The room member who plays the seat `seatId`: a person, never the device
// itself; null for a computer seat.
const RealtimePlayer* personAt(const std::string& seatId) {
    const RealtimeClient* c = realtime();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    // In offline mode no seat counts as a person, so no offer is made.
    if (!room || c->offlineMode()) return nullptr;
    for (const RealtimePlayer& member : room->players)
        if (member.nickName == seatId && !member.isLocal) return &member;
    return nullptr;
}

}  // namespace

void FriendsSeatButton::awake() {
    element().onClick = [this] { askToBeFriends(); };
    element().setActive(false);
}

void FriendsSeatButton::showFor(const std::string& seatId) {
    // Cleared first, so a button moved to another seat cannot ask the former player.
    userId_.clear();
    seatId_ = seatId;
    OnlineSession* session = OnlineLinks::current().session;
    const RealtimePlayer* member = personAt(seatId);
    const bool offered = session && member && !member->userId.empty() && member->userId != session->guest.playerId &&
                         !session->social().friends().isFriend(member->userId);
    if (offered) userId_ = member->userId;
    element().text = kAddText;
    seatNick_ = member ? member->nickName : std::string();
    element().label = member ? std::string(kAddText) + ": " + member->nickName : kAddText;
    element().interactable = offered;
    element().setActive(offered);
}

void FriendsSeatButton::askToBeFriends() {
    OnlineSession* session = OnlineLinks::current().session;
    RealtimeClient* c = realtime();
    if (userId_.empty() || !session || !c) return;
    // When this is refused the button stays as it was and no match message goes out.
    if (!session->social().requestFriend(userId_)) return;
    // The receiving dialog compares the id with the sender's and the seat's nick with its own, so
    // both must be exact.
    const FriendRequestNote note{LocalPlayer::current().shownName, session->guest.playerId, seatId_};
    // A failed message is just logged: the server has the request already, so the button still
    // turns to its sent state.
    if (!c->raiseEvent(code(RoomEventCode::AddFriend), friendRequestText(note), true))
        logWarning("Friend request: the match message could not be sent");
    element().text = kSentText;
    element().label = std::string(kSentText) + " to " + seatNick_;
    element().interactable = false;
}

}  // namespace parvanta
