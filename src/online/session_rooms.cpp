// The room's callbacks as the session passes them on: a refused nick name is
// asked again first (room_requests.h); a joined room must be one whose fee the
// local player covers (session_private_tables.cpp) and whose computer moves
// this device can play as the others do (RoomComputerScript); the rest is
// matchmaking's (Matchmaker).
#include "online/connection_lost_controller.h"
#include "online/lobby_view.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/log.h"
#include "player/scene_names.h"

namespace parvanta {

void OnlineSession::onJoinRandomFailed(short code, const std::string&) {
    if (requests_.retryUnderNewName(code)) return;
    matchmaker_.joinRandomFailed();
}

void OnlineSession::onCreatedRoom() { matchmaker_.roomCreated(); }

void OnlineSession::onJoinedRoom() {
    // The request was answered: a later refusal is not about it.
    requests_.answered();
    if (!inScene(names::kMenuScene)) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (!room) return;
    if (!guestCoversPrivateFee(*room)) return;
    if (!roomScript_.takeFrom(*room, offline())) {
        leaveUnplayableRoom();
        return;
    }
    matchmaker_.roomJoined(*room);
}

void OnlineSession::leaveUnplayableRoom() {
    if (RealtimeClient* c = client()) c->leaveRoom(false);
    if (LobbyView* lobby = lobbyScreen()) lobby->close();
    if (ConnectionLostController* lost = OnlineLinks::current().connectionLost)
        lost->showLostDialog();
    else
        logError("No connection watchdog shows the connection-lost dialog");
}

void OnlineSession::onPlayerEnteredRoom(const RealtimePlayer& player) { matchmaker_.playerEntered(player); }

void OnlineSession::onPlayerLeftRoom(const RealtimePlayer& player) { matchmaker_.playerLeft(player); }

void OnlineSession::onLeftRoom() { matchmaker_.roomLeft(); }

}  // namespace parvanta
