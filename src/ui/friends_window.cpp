/*
 * Draws the friends list from the social client's copy of it and turns taps on a row into a
 * challenge or a removal. Opening the window registers it as the client's view and asks for the
 * list; rows appear once friendsChanged finds that list known. A redraw destroys the old rows and
 * builds new ones from the client's list and the filter text, so rows keep no state between draws.
 * Removal takes two steps, with the chosen id held in removing_ between question and answer. A
 * challenge invites into the private room already open, or sets up the next table and makes one.
 */
#include "ui/friends_window.h"

#include <algorithm>

#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"
#include "ui/friends_list_text.h"
#include "ui/game_setup_controller.h"
#include "ui/lobby_opener.h"
#include "ui/window_transition_controller.h"

namespace parvanta {
namespace {

const char* statusWord(int status) { return status == wire::kStatusOnline ? "Online" : "Offline"; }

// Codes without a wording of their own fall to the default, which passes on the message that came
// with the failure.
std::string failureText(const wire::SocialFailed& failure) {
    switch (failure.code) {
        case wire::kUserOffline: return "Your friend is offline: the invitation did not arrive.";
        case wire::kNotAFriend: return "That player is not your friend any more.";
        case wire::kSocialUnavailable: return "Friends are not available for this player right now.";
        default: return "The server could not do that: " + failure.message;
    }
}

}  // namespace

// Looked up at each use and not kept. It is null while no session is linked, so callers test it.
SocialClient* FriendsWindow::social() const {
    OnlineSession* session = OnlineLinks::current().session;
    return session ? &session->social() : nullptr;
}

void FriendsWindow::onEnable() {
    if (notice) notice->text.clear();
    if (filterInput) filterInput->text.clear();
    if (confirmDialog) confirmDialog->setActive(false);
    SocialClient* s = social();
    if (s) {
        // Registered before listFriends is called, so that the answer finds this window as the
        // view.
        s->setFriendsView(this);
        listening_ = true;
    }
    // Cleared on both paths, so that neither the loading text nor the needs-server text stands
    // over rows of an earlier opening.
    clearRows();
    if (!s || !s->listFriends()) {
        if (statusText) statusText->text = kNeedsServerText;
        return;
    }
    if (statusText) statusText->text = kLoadingText;
}

void FriendsWindow::onDisable() {
    if (!listening_) return;
    listening_ = false;
    // Withdraws only its own registration: if another view has taken the place meanwhile, that one
    // stays.
    if (SocialClient* s = social(); s && s->friendsView() == this) s->setFriendsView(nullptr);
}

void FriendsWindow::friendsChanged() {
    const SocialClient* s = social();
    // Until the list is known the loading text stays; drawing now would claim that there are no
    // friends.
    if (s && s->friends().known()) draw();
}

void FriendsWindow::friendAdded(const wire::Friend& peer) {
    if (notice) notice->text = peer.nickName + " is now your friend";
}

void FriendsWindow::socialFailed(const wire::SocialFailed& failure) {
    if (notice) notice->text = failureText(failure);
}

// Goes through friendsChanged rather than draw, so that typing while the list still loads draws
// nothing.
void FriendsWindow::filterFriends() { friendsChanged(); }

void FriendsWindow::draw() {
    clearRows();
    const SocialClient* s = social();
    if (!s) return;
    const std::string filter = filterInput ? filterInput->text : std::string();
    const auto& friends = s->friends().friends();
    // Counts the matches and numbers the rows: if the second of three friends does not match, the
    // rows are Friend0 and Friend1 and the status says "2 friends".
    std::size_t shown = 0;
    for (const wire::Friend& peer : friends)
        if (!peer.nickName.empty() && friendNameMatches(peer.nickName, filter)) addRow(peer, shown++);
    if (!statusText) return;
    // Tests the whole list, not the matches, to tell having no friends from a filter that hides
    // them.
    if (friends.empty())
        statusText->text = kNoFriendsText;
    else if (shown == 0)
        statusText->text = "No friend's name contains \"" + filter + "\".";
    else
        statusText->text = std::to_string(shown) + (shown == 1 ? " friend" : " friends");
}

void FriendsWindow::addRow(const wire::Friend& peer, std::size_t index) {
    if (!list) return;
    Engine& e = engine();
    const std::string n = std::to_string(index);
    Element& row = e.create("Friend" + n, ElementKind::Panel, list);
    Element& name = e.create("FriendName" + n, ElementKind::Text, &row);
    name.text = shortFriendName(peer.nickName);
    const bool online = peer.status == wire::kStatusOnline;
    Element& status = e.create(std::string(online ? "FriendOnline" : "FriendOffline") + n, ElementKind::Text, &row);
    status.text = statusWord(peer.status);
    // The handlers below run long after this call, when peer may no longer exist, so they capture
    // a copy of the id.
    const std::string id = peer.userId;
    Element& challenge = e.create("InviteFriendButton" + n, ElementKind::Button, &row);
    challenge.text = "Challenge";
    // The button text is the same in each row; the label tells the rows apart by the nick.
    challenge.label = "Challenge " + peer.nickName;
    challenge.onClick = [this, id] { challengeFriend(id); };
    Element& remove = e.create("DeleteFriend" + n, ElementKind::Button, &row);
    remove.text = "Remove";
    remove.label = "Remove " + peer.nickName;
    remove.onClick = [this, id] { askToRemove(id); };
    rows_.push_back(&row);
}

void FriendsWindow::clearRows() {
    for (Element* row : rows_) engine().destroy(*row);
    rows_.clear();
}

bool FriendsWindow::invitesIntoCurrentRoom() const {
    const RealtimeClient* c = Device::current().find<RealtimeClient>();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    // The table's type alone may be left from an earlier choice, so an actual room with a private
    // code as its name is required too. A room joined by code is another player's and does not
    // count.
    return room && table_.type == MyGameType::Private && !table_.joinedByCode && isPrivateRoomCode(room->name);
}

int FriendsWindow::challengeFee() const {
    const auto& fees = StaticStrings::bidValues;
    // payoutCoins may hold a fee from outside the fixed list, as a TableButton sets its own; the
    // first listed fee then takes its place.
    const bool known = std::find(fees.begin(), fees.end(), table_.payoutCoins) != fees.end();
    return known ? table_.payoutCoins : fees[0];
}

void FriendsWindow::challengeFriend(const std::string& userId) {
    SocialClient* s = social();
    OnlineSession* session = OnlineLinks::current().session;
    if (!s || !session) return;
    if (invitesIntoCurrentRoom()) {
        // Not tested for null again: invitesIntoCurrentRoom has just found both the client and its
        // room.
        const RoomState* room = Device::current().find<RealtimeClient>()->currentRoom();
        // The window closes only if the client took the request; otherwise it stays open and can
        // show a notice.
        if (s->challengeFriend(userId, table_.payoutCoins, room->name)) close();
        return;
    }
    const int fee = challengeFee();
    // The coins and the friendship are checked before table_ is touched, so a refused challenge
    // leaves the table's settings as they were.
    if (me_.record.getCoins() < fee) {
        showNoCoins(me_.record.getCoins(), fee);
        return;
    }
    if (!s->friends().isFriend(userId)) {
        logWarning("Friends: " + userId + " is no friend; nobody is challenged");
        return;
    }
    table_.type = MyGameType::Private;
    table_.joinedByCode = false;
    table_.payoutCoins = fee;
    // The friend is named before the room is created, because there is no room name yet to send
    // along as in the branch above.
    s->inviteIntoNextRoom(userId);
    session->createPrivateRoom();
    if (LobbyOpener* opener = lobbyOpener()) opener->matchPlayer();
    close();
}

void FriendsWindow::askToRemove(const std::string& userId) {
    const SocialClient* s = social();
    const wire::Friend* peer = s ? s->friends().find(userId) : nullptr;
    if (!peer || !confirmDialog) return;
    // Keeps the id and not the peer pointer, since the list may change while the dialog is open.
    removing_ = userId;
    if (confirmText) confirmText->text = "Remove " + peer->nickName + " from your friends?";
    confirmDialog->label = "Remove " + peer->nickName + " from your friends?";
    confirmDialog->setActive(true);
}

void FriendsWindow::confirmRemove() {
    if (confirmDialog) confirmDialog->setActive(false);
    if (SocialClient* s = social(); s && !removing_.empty()) s->removeFriend(removing_);
    // Emptied after use, so a second confirmation without a new question removes nobody. The row
    // itself goes with the next redraw.
    removing_.clear();
}

void FriendsWindow::close() {
    if (auto* transition = element().get<WindowTransitionController>())
        transition->hideScreen();
    else
        element().setActive(false);
}

}  // namespace parvanta
