/*
 * Takes a typed room code through to a joined room. Showing the dialog registers it for room
 * callbacks and resets its controls, and each edit re-decides whether joining is offered.
 * joinByRoomId marks the shared table as joined by code, sends the request and starts the game
 * setup. The outcome arrives later through onJoinedRoom or onJoinRoomFailed, which hide the
 * dialog.
 */
#include "ui/join_code_dialog.h"
#include "online/online_links.h"

#include "online/online_session.h"
#include "online/private_table.h"
#include "ui/game_setup_controller.h"
#include "platform/device.h"
#include "platform/log.h"

namespace parvanta {
namespace {

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

}  // namespace

void JoinCodeDialog::onEnable() {
    if (RealtimeClient* c = realtime()) {
        c->addCallbackTarget(this);
        listening_ = true;
    }
    if (inputField) inputField->text.clear();
    if (confirmationText) confirmationText->setActive(false);
    if (joinButton) joinButton->interactable = false;
}

void JoinCodeDialog::onDisable() {
    if (!listening_) return;
    if (RealtimeClient* c = realtime()) c->removeCallbackTarget(this);
    listening_ = false;
}

void JoinCodeDialog::onValueChanged() {
    // Six characters or more: a longer input goes to the service as typed.
    const bool longEnough = inputField && inputField->text.size() >= kCodeLength;
    // The text and the button are opposites: five characters show the text and disable the button,
    // six hide it and enable the button.
    if (confirmationText) confirmationText->setActive(!longEnough);
    if (joinButton) joinButton->interactable = longEnough;
}

void JoinCodeDialog::setInput(const std::string& text) {
    if (inputField) inputField->text = text;
    onValueChanged();
}

void JoinCodeDialog::joinByRoomId() {
    NextTable& nextTable = table_;
    // Checked again here because this method can be called without going through the button's
    // interactable state.
    if (!inputField || inputField->text.size() < kCodeLength) {
        logWarning("Join by code: the code is too short to ask for");
        return;
    }
    if (!OnlineLinks::current().session) {
        logError("Join by code: there is no connection object");
        return;
    }
    // Set before the setup starts, since LobbyScreen::isCreator reads it to tell a guest of a
    // private table from its creator.
    nextTable.joinedByCode = true;
    nextTable.payoutCoins = 0;  // the room's own fee comes with the room
    OnlineLinks::current().session->joinRoomByName(inputField->text);
    if (GameConfiguration)
        GameConfiguration->startGame();
    else
        logError("Join by code: the setup screen is not connected; the lobby does not open");
}

void JoinCodeDialog::onJoinedRoom() {
    const RealtimeClient* c = realtime();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (room && room->property("pc")) {
        if (const std::optional<int> fee = privateRoomFee(*room))
            table_.payoutCoins = *fee;
        else
            logWarning("Room " + room->name + ": its fee \"pc\" is no number; the fee stays 0");
    }
    // The lobby screen has taken over.
    element().setActive(false);
}

void JoinCodeDialog::onJoinRoomFailed(short code, const std::string& message) {
    const OnlineSession* connection = OnlineLinks::current().session;
    // When the session reports a retry, the dialog stays open and shows no failure, because the
    // outcome is still to come.
    if (connection && connection->retriedRefusal(code)) return;  // asked again under a new name
    logInfo("Join by code failed (" + std::to_string(code) + ": " + message + ")");
    if (failedDialog) failedDialog->setActive(true);
    element().setActive(false);
}

}  // namespace parvanta
