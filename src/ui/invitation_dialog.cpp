/*
 * Carries an invitation from the service to a joined private room. The dialog registers for
 * realtime callbacks and as the session's invitation view, and showInvitation stores the
 * invitation that the later steps read. Accepting either joins at once or first leaves the current
 * room and waits for onConnectedToMaster. Two pairs of state keep this apart: leftRoom_ and
 * joined_ cover the wait, while joining_ marks a join begun here, so results of other joins are
 * ignored.
 */
#include "ui/invitation_dialog.h"

#include "online/lobby_view.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "online/private_table.h"
#include "platform/device.h"
#include "platform/log.h"
#include "ui/game_setup_controller.h"
#include "ui/lobby_opener.h"

namespace parvanta {
namespace {

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

SocialClient* social() {
    OnlineSession* session = OnlineLinks::current().session;
    return session ? &session->social() : nullptr;
}

}  // namespace

// With no realtime client at this moment registered_ stays false, and the dialog gets no room
// callbacks.
void InvitationDialog::awake() {
    if (RealtimeClient* c = realtime()) {
        c->addCallbackTarget(this);
        registered_ = true;
    }
    if (SocialClient* s = social()) s->setInvitationView(this);
}

void InvitationDialog::onDestroy() {
    if (registered_)
        if (RealtimeClient* c = realtime()) c->removeCallbackTarget(this);
    registered_ = false;
    // The view is cleared only if it is still this dialog, so another one registered since then
    // stays in place.
    if (SocialClient* s = social(); s && s->invitationView() == this) s->setInvitationView(nullptr);
}

void InvitationDialog::showInvitation(const Invitation& invitation, const std::string& fromUserId) {
    logInfo("Invitation from " + fromUserId + " into room " + invitation.roomCode);
    invitation_ = invitation;
    // Clearing both flags means that a reconnect before this invitation is accepted joins nothing.
    leftRoom_ = false;
    joined_ = false;
    if (text) text->text = invitation.inviterName + kInvitesText;
    if (payoutCoinsText) payoutCoinsText->text = "Entry fee: " + std::to_string(invitation.fee);
    if (dialog) dialog->setActive(true);
}

void InvitationDialog::accept() {
    hide();
    // The coins are checked before any room is left. A balance equal to the fee is enough: with a
    // fee of 500, 499 coins stop here and 500 go on.
    const int coins = me_.record.getCoins();
    if (coins < invitation_.fee) {
        showNoCoins(coins, invitation_.fee);
        return;
    }
    RealtimeClient* c = realtime();
    if (c && c->inRoom()) {
        // The room this player waits in is left first; the invited one is
        // joined once the connection is back at the master server.
        leftRoom_ = true;
        joined_ = false;
        if (LobbyView* lobby = OnlineLinks::current().lobby) lobby->close();
        c->leaveRoom(true);
        return;
    }
    joinInvitedRoom();
}

void InvitationDialog::reject() {
    logInfo("Invitation into room " + invitation_.roomCode + " declined");
    hide();
}

void InvitationDialog::hide() {
    if (dialog) dialog->setActive(false);
}

void InvitationDialog::onConnectedToMaster() {
    // Reconnects that do not follow an accepted invitation are ignored, and joined_ lets a
    // departure lead to one join only.
    if (!leftRoom_ || joined_) return;
    joined_ = true;
    joinInvitedRoom();
}

void InvitationDialog::joinInvitedRoom() {
    OnlineSession* session = OnlineLinks::current().session;
    if (!session) {
        logError("Invitation: there is no connection object; the room is not joined");
        return;
    }
    table_.type = MyGameType::Private;
    table_.joinedByCode = true;
    table_.payoutCoins = invitation_.fee;
    // Set before the request, because the join callbacks do nothing without it.
    joining_ = true;
    session->joinRoomByName(invitation_.roomCode);
    if (LobbyOpener* opener = lobbyOpener()) opener->matchPlayer();
}

void InvitationDialog::onJoinedRoom() {
    if (!joining_) return;
    joining_ = false;
    // The room's own fee is the match's, as for a join by code.
    const RealtimeClient* c = realtime();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (!room || !room->property("pc")) return;
    if (const std::optional<int> fee = privateRoomFee(*room)) {
        if (*fee != invitation_.fee)
            logWarning("Invitation: room " + room->name + " asks a fee of " + std::to_string(*fee) + ", not " +
                       std::to_string(invitation_.fee));
        table_.payoutCoins = *fee;
    }
}

void InvitationDialog::onJoinRoomFailed(short code, const std::string& message) {
    if (!joining_) return;
    const OnlineSession* session = OnlineLinks::current().session;
    // joining_ stays true here, so the outcome of the repeated attempt is still handled.
    if (session && session->retriedRefusal(code)) return;  // asked again under a new name
    joining_ = false;
    logInfo("Invitation: room " + invitation_.roomCode + " could not be joined (" + std::to_string(code) + ": " +
            message + ")");
    // joinInvitedRoom asked for the lobby before the result was known, so a failure has to close
    // it.
    if (LobbyView* lobby = OnlineLinks::current().lobby) lobby->close();
    if (failedDialog) failedDialog->setActive(true);
}

}  // namespace parvanta
