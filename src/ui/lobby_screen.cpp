/*
 * Shows a room filling up and tells matchmaking when to wait or start. awake publishes the screen
 * through OnlineLinks, and reset prepares it for a new search from the shared table's settings.
 * playerJoined and playerDisconnected then keep the player count and the opponent slots in step.
 * The table is shared by reference, so seat data and the room code written here are seen by its
 * other users.
 */
#include "ui/lobby_screen.h"
#include "online/online_links.h"

#include <algorithm>

#include "online/online_session.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

// This and the two helpers below skip elements that are not connected, so a screen built with only
// some of its parts still works.
void setShown(Element* element, bool shown) {
    if (element) element->setActive(shown);
}

void setInteractable(Element* element, bool interactable) {
    if (element) element->interactable = interactable;
}

void setText(Element* element, const std::string& text) {
    if (element) element->text = text;
}

// There are three opponent slots, 0 to 2, matching the size of the element arrays. The player's
// own seat has no slot.
bool validSlot(int index) { return index >= 0 && index < 3; }

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

}  // namespace

void LobbyScreen::awake() { OnlineLinks::current().lobby = this; }

void LobbyScreen::onDestroy() {
    // The menu scene is gone: matchmaking must not reach into it any more.
    if (OnlineLinks::current().lobby == this) OnlineLinks::current().lobby = nullptr;
}

void LobbyScreen::onApplicationPause(bool) {
    // Runs on pausing and on resuming alike, as the argument is ignored. Commands still queued are
    // sent before the application may stop running.
    if (RealtimeClient* c = realtime()) c->sendOutgoingCommands();
}

bool LobbyScreen::isCreator() const {
    const NextTable& nextTable = table_;
    return nextTable.type == MyGameType::Private && !nextTable.joinedByCode;
}

bool LobbyScreen::isMaster() const {
    const RealtimeClient* c = realtime();
    return c && c->isMasterClient();
}

void LobbyScreen::reset() {
    NextTable& nextTable = table_;
    const bool creator = isCreator();
    // A new search starts with the private start button off. allowPrivateStart or a later change
    // in the player count can turn it on.
    setInteractable(startButtonPrivate, false);
    if (RealtimeClient* c = realtime())
        c->setKeepAliveInBackground(creator ? StaticStrings::longKeepAliveSeconds
                                            : StaticStrings::menuKeepAliveSeconds);
    // A two-player table needs 2. Other kinds need 4 when four-player mode is enabled and 2 when
    // it is not. showOpponentSeats below relies on this value, so it has to be set first.
    nextTable.requiredPlayers = nextTable.type == MyGameType::TwoPlayer ? 2 : (StaticStrings::isFourPlayerModeEnabled ? 4 : 2);
    if (creator) {
        setShown(RoomIDObject, true);
        setText(RoomIDText, kFetchingText);  // the code replaces it once the room exists
        nextTable.privateRoomID.clear();            // the last room's code is nobody's to share any more
    } else {
        setShown(RoomIDObject, false);
        setText(clientLoadingText, nextTable.offLineActive ? kComputerText : kWaitingText);
        setShown(clientObj, true);
    }
    setShown(CancelButton, false);
    for (int i = 0; i < 3; ++i) {
        setShown(InviteToJoinButtons[i], creator);
        setShown(OppoAvatar[i], false);
    }
    // With four-player mode off there is one opponent, so the invite buttons of slots 1 and 2,
    // which the loop above may have shown, are hidden again.
    if (!StaticStrings::isFourPlayerModeEnabled)
        for (int i = 1; i < 3; ++i) setShown(InviteToJoinButtons[i], false);
    setShown(matchPlayersCanvas, true);
    showOpponentSeats();
}

void LobbyScreen::showOpponentSeats() {
    // Slot 0 is always an opponent seat; slots 1 and 2 exist at larger tables.
    const int opponents = table_.requiredPlayers - 1;
    // With 2 required players there is 1 opponent and both indicators are hidden; with 4 there are
    // 3 opponents and both are shown.
    for (int i = 1; i < 3; ++i) setShown(OppoProgressBar[i], i < opponents);
}

void LobbyScreen::playerJoined(int index, const std::string& id) {
    NextTable& nextTable = table_;
    // The count changes before the checks, mirroring playerDisconnected, which lowers it whatever
    // the slot.
    nextTable.currentPlayersCount += 1;
    const auto& ids = nextTable.opponentsIDs;
    // The caller must have entered the id in opponentsIDs beforehand. Otherwise the arrival is
    // counted, but no slot is filled and no decision to wait or start is made.
    if (!validSlot(index) || id.empty() || std::find(ids.begin(), ids.end(), id) == ids.end()) return;
    engine().playSound(playerJoin);
    setShown(InviteToJoinButtons[index], false);
    setShown(OppoAvatar[index], true);
    if (!nextTable.opponentsAvatars[index].empty() && OppoAvatarImage[index])
        OppoAvatarImage[index]->image = nextTable.opponentsAvatars[index];
    OnlineSession* connection = OnlineLinks::current().session;
    // With 4 required, a count of 3 keeps waiting and a count of 4 starts the match. Only the
    // master client acts on this, so the clients in a room do not each start it.
    if (nextTable.currentPlayersCount < nextTable.requiredPlayers) {
        if (isMaster() && connection) connection->matchmaker().waitForNewPlayer();
    } else {
        setShown(clientObj, false);
        if (isMaster() && connection) connection->matchmaker().startGame();
    }
}

void LobbyScreen::playerDisconnected(int index) {
    NextTable& nextTable = table_;
    engine().playSound(playerLeft);
    nextTable.currentPlayersCount -= 1;
    if (validSlot(index)) {
        // Emptying the seat's id also makes playerJoined ignore that id until it is entered again.
        nextTable.opponentsIDs[index].clear();
        nextTable.opponentsNames[index].clear();
        nextTable.opponentsAvatars[index].clear();
        if (isCreator()) setShown(InviteToJoinButtons[index], true);
        setShown(OppoAvatar[index], false);
    }
    // A private match needs someone besides the local player: going from 3 to 2 leaves the button
    // on, going from 2 to 1 turns it off.
    setInteractable(startButtonPrivate, nextTable.currentPlayersCount > 1);
}

void LobbyScreen::setCancelButton() {
    if (table_.type == MyGameType::Private) setShown(CancelButton, true);
}

void LobbyScreen::updateRoomId(const std::string& id) {
    // The code is kept in the table as well as on screen, so shareText can still use it when there
    // is no RoomIDText element.
    table_.privateRoomID = id;
    setText(RoomIDText, id);
}

void LobbyScreen::cancelWaitingForPlayer() {
    // A request still waiting to be asked must not take the player into a
    // room after he left the lobby.
    if (OnlineSession* connection = OnlineLinks::current().session) connection->cancelRoomRequests();
    // Rooms that keep inactive players (private ones) keep this one for a
    // while; leaving ends the search through the room-left callback.
    if (RealtimeClient* c = realtime()) c->leaveRoom(true);
}

void LobbyScreen::startGamePrivate() {
    if (OnlineSession* connection = OnlineLinks::current().session)
        connection->matchmaker().startGame();
    else
        logError("The private match cannot start: there is no connection object");
}

std::string LobbyScreen::shareText() const {
    return shareRoomCodeText(RoomIDText ? RoomIDText->text : table_.privateRoomID);
}

void LobbyScreen::shareCode() {
    Engine& eng = engine();
    eng.media().record(eng.now(), MediaKind::Share, shareText(), kShareChooserTitle);
}

// The error text is not shown; the window looks the same for each failure.
void LobbyScreen::showJoinFailed(const std::string&) { setShown(FailedToJoinRoomWindow, true); }

void LobbyScreen::allowPrivateStart(bool allowed) {
    if (startButtonPrivate) startButtonPrivate->interactable = allowed;
}

void LobbyScreen::close() { setShown(matchPlayersCanvas, false); }

}  // namespace parvanta
