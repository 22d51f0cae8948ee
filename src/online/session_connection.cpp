// The service connection as the session runs it: the guest login
// (guest_login.h) and then the connection, the wait for the menu,
// reconnection, and the way back from a match that lost the service.
//
// Connection states as this object sees them: not logged in -> logged in
// (identity known; the menu is loaded) -> connecting, or offline mode -> at
// master (isInMaster) -> in lobby (isInLobby) -> in a room -> back in the
// lobby. A disconnection in the menu goes back to connecting (MainReconnect,
// attempts spaced by reconnect_backoff.h); one during an online match
// abandons the match and does the same from the menu. A match against the
// computer plays in the local room (offline mode), so the service going
// meanwhile touches nothing of it; the menu connects again afterwards.
#include <algorithm>
#include <cmath>
#include <string>

#include "online/connection_lost_controller.h"
#include "online/guest_login.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "player/scene_names.h"

namespace parvanta {
namespace {

constexpr const char* kReconnectingText = "Reconnecting...";
constexpr const char* kUnreachableText = "The game server cannot be reached: online play is unavailable.";
constexpr const char* kNoNetworkText = "No internet connection: online play is unavailable.";

}  // namespace

void OnlineSession::login() {
    guest = logInAsGuest(me_);
    connectToService();
}

void OnlineSession::connectToService() {
    RealtimeClient* c = client();
    if (!c) return;
    if (deviceIsReachable()) {
        c->setOfflineMode(false);
        c->setAuthUserId(guest.playerId);
        c->setAuthSecret(guest.identitySecret);
        c->connectUsingSettings();
        c->setGameVersion(gameVersion);
        c->setNickName(guest.playerName);
        getPlayerDataRequest();
        connectToChat();
    } else {
        // The local room carries the player's name like a real one would.
        c->setNickName(guest.playerName);
        c->setOfflineMode(true);
        getPlayerDataRequest();
    }
}

// Presence and invitations ride the room connection (social_client.h): no
// connection of their own, so no reconnection of their own either.
void OnlineSession::connectToChat() { social_.connectToChat(); }

void OnlineSession::getPlayerDataRequest() {
    reloadPlayerRecord(me_);
    loadSceneMenu();
}

void OnlineSession::loadSceneMenu() {
    // One wait at a time, however often the login ran.
    cancelInvoke("loadSceneMenu");
    invoke("loadSceneMenu", menuWait, [this] { menuWaitStep(); });
}

// The menu comes at once: the service answers while the player looks at
// it, and a room asked for before the lobby is reached waits for it
// (Matchmaker, RoomRequests). Only a start-up that tells of a lost match
// stays on its screen until the lobby, so that the notice is read.
void OnlineSession::menuWaitStep() {
    if (!deviceIsReachable()) {
        // Without network only offline mode leads on; otherwise stay put.
        if (offline()) engine().loadScene(names::kMenuScene);
        return;
    }
    if (!tellsOfLostMatch_ || (isInMaster && isInLobby))
        engine().loadScene(names::kMenuScene);
    else
        loadSceneMenu();
}

void OnlineSession::onConnectedToMaster() {
    isInMaster = true;
    serviceLost_ = false;
    reconnectBackoff_.reset();
    nextReconnectAt_ = -1;
    cancelInvoke("MainReconnect");
    showReconnecting(false);
    if (deviceIsReachable())
        if (RealtimeClient* c = client()) c->joinLobby(customLobby);
}

void OnlineSession::onJoinedLobby() { isInLobby = true; }

void OnlineSession::onLeftLobby() {
    isInMaster = false;
    isInLobby = false;
}

void OnlineSession::onDisconnected(DisconnectCause cause) {
    // A first connection that fails before the menu has come is the menu's
    // to retry: the menu is on its way.
    const bool menuNext = inScene(names::kLoginSplash) && !tellsOfLostMatch_;
    if (inScene(names::kMenuScene) || menuNext) {
        // Dropped on purpose (the local room given up for the service), the
        // connection is simply made again; lost, the player sees why the
        // online buttons do nothing for a while.
        if (cause != DisconnectCause::ClientDisconnect) {
            serviceLost_ = true;
            showReconnecting(true);
        }
        mainReconnect();
    } else if (inScene(names::kGameScene)) {
        abandonLostMatch();
    }
}

// The match's room went with the service, and the other devices play on
// without this one: there is no match to come back to. The player is taken
// to the menu, which says so and that the service cannot be reached, and
// which reconnects with its growing waits.
void OnlineSession::abandonLostMatch() {
    logWarning("Connection: the service was lost during the match; the match is abandoned");
    // Not a room to rejoin once the service is back.
    if (RealtimeClient* c = client()) c->leaveRoom(false);
    inbox_.close();
    matchmaker_.matchRoomLeft();
    table_.matchLeft();
    serviceLost_ = true;
    engine().loadScene(names::kMenuScene);
    showReconnecting(true);
    if (ConnectionLostController* watchdog = OnlineLinks::current().connectionLost)
        watchdog->showLostDialog(ConnectionLostController::kMatchLostText);
    mainReconnect();
}

void OnlineSession::mainReconnect() {
    cancelInvoke("MainReconnect");
    reconnectWhenClosed();
}

void OnlineSession::reconnectNow() {
    if (!serviceLost_) return;
    reconnectBackoff_.reset();
    nextReconnectAt_ = -1;
    if (inScene(names::kMenuScene)) mainReconnect();
}

// Runs every wait step while the service is lost: an attempt goes when the
// backoff's wait is over, or at once when the network has just come back;
// none goes without a network or while the old connection is closing.
void OnlineSession::reconnectWhenClosed() {
    RealtimeClient* c = client();
    if (!c) return;
    const bool reachable = deviceIsReachable();
    if (reachable && !reachableAtLastLook_) {
        reconnectBackoff_.reset();
        nextReconnectAt_ = -1;
    }
    reachableAtLastLook_ = reachable;
    if (!reachable || !c->isDisconnected() || engine().now() < nextReconnectAt_) {
        if (c->isDisconnected()) showNextAttempt();
        invoke("MainReconnect", kReconnectWaitStep, [this] { reconnectWhenClosed(); });
        return;
    }
    nextReconnectAt_ = engine().now() + reconnectBackoff_.nextWait();
    if (reconnectBackoff_.attempts() > 1)
        logInfo("Connection: service attempt " + std::to_string(reconnectBackoff_.attempts()) + "; the next in about " +
                std::to_string(static_cast<int>(nextReconnectAt_ - engine().now() + 0.5)) + " s");
    if (serviceLost_) showReconnecting(true);
    if (!c->reconnectAndRejoin()) c->reconnect();
}

void OnlineSession::showNextAttempt() {
    Element* window = OnlineLinks::current().reconnectingWindow;
    if (!window || !window->activeSelf()) return;
    if (!deviceIsReachable()) {
        window->text = kNoNetworkText;
        return;
    }
    // The first attempt has not failed yet: nothing to count down.
    if (reconnectBackoff_.attempts() == 0 || nextReconnectAt_ < 0) return;
    const int seconds = std::max(1, static_cast<int>(std::ceil(nextReconnectAt_ - engine().now())));
    window->text = std::string(kUnreachableText) + " Trying again in " + std::to_string(seconds) + " s.";
}

void OnlineSession::showReconnecting(bool shown) {
    Element* window = OnlineLinks::current().reconnectingWindow;
    if (!window) return;
    if (shown) window->text = kReconnectingText;
    window->setActive(shown);
}

void OnlineSession::disconnectFromService() {
    if (RealtimeClient* c = client()) c->disconnect();
}

}  // namespace parvanta
