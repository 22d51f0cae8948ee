// The service connection as the session runs it: the guest login
// (guest_login.h) and then the connection, the wait for the menu,
// reconnection and the user switch.
//
// Connection states as this object sees them: not logged in -> logged in
// (identity known) -> connecting, or offline mode -> at master (isInMaster)
// -> in lobby (isInLobby; the menu is loaded) -> in a room -> back in the
// lobby. A disconnection in the menu goes back to connecting (MainReconnect);
// one during a match ends this object (switchUser) and the start-up scene
// starts over with the disconnect hint.
#include "online/connection_lost_controller.h"
#include "online/guest_login.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/scene_names.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

std::string prefKey(std::string_view key) { return std::string(key); }

}  // namespace

void OnlineSession::login() {
    guest = logInAsGuest();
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

void OnlineSession::connectToChat() {
    // The chat and presence connection comes with the friends feature; until
    // then a device is simply not visible to friends.
}

void OnlineSession::getPlayerDataRequest() {
    reloadPlayerRecord();
    loadSceneMenu();
}

void OnlineSession::loadSceneMenu() {
    // One wait at a time, however often the login ran.
    cancelInvoke("loadSceneMenu");
    invoke("loadSceneMenu", kMenuWaitStep, [this] { menuWaitStep(); });
}

void OnlineSession::menuWaitStep() {
    if (!deviceIsReachable()) {
        // Without network only offline mode leads on; otherwise stay put.
        if (offline()) engine().loadScene(names::kMenuScene);
        return;
    }
    if (isInMaster && isInLobby)
        engine().loadScene(names::kMenuScene);
    else
        loadSceneMenu();
}

void OnlineSession::onConnectedToMaster() {
    isInMaster = true;
    showReconnecting(false);
    if (deviceIsReachable())
        if (RealtimeClient* c = client()) c->joinLobby(customLobby);
}

void OnlineSession::onJoinedLobby() { isInLobby = true; }

void OnlineSession::onLeftLobby() {
    isInMaster = false;
    isInLobby = false;
}

void OnlineSession::onDisconnected(DisconnectCause) {
    if (inScene(names::kMenuScene)) {
        // The player sees why the online buttons do nothing for a while.
        showReconnecting(true);
        mainReconnect();
    } else if (inScene(names::kGameScene)) {
        switchUser();
    }
}

void OnlineSession::mainReconnect() {
    cancelInvoke("MainReconnect");
    reconnectWhenClosed();
}

void OnlineSession::reconnectWhenClosed() {
    RealtimeClient* c = client();
    if (!c) return;
    if (!c->isDisconnected()) {  // the old connection is still closing
        invoke("MainReconnect", kReconnectWaitStep, [this] { reconnectWhenClosed(); });
        return;
    }
    // A service that refuses at once would otherwise be asked again every
    // frame: attempts are at least one wait step apart.
    const double sinceLast = engine().now() - lastReconnectAt_;
    if (lastReconnectAt_ >= 0 && sinceLast < kReconnectWaitStep) {
        invoke("MainReconnect", kReconnectWaitStep - sinceLast, [this] { reconnectWhenClosed(); });
        return;
    }
    lastReconnectAt_ = engine().now();
    if (!c->reconnectAndRejoin()) c->reconnect();
}

void OnlineSession::showReconnecting(bool shown) {
    if (Element* window = OnlineLinks::current().reconnectingWindow) window->setActive(shown);
}

void OnlineSession::disconnectFromService() {
    if (RealtimeClient* c = client()) c->disconnect();
}

void OnlineSession::switchUser() {
    Device& device = Device::current();
    Engine& eng = engine();
    device.prefs().setInt(prefKey(PreferenceKeys::GameSceneDisconnect), 1);
    destroy();
    NextTable& nextTable = NextTable::current();
    if (OnlineLinks::current().connectionLost) OnlineLinks::current().connectionLost->destroy();
    LocalPlayer::current().avatar.clear();
    nextTable.resetAllData();
    eng.loadScene(names::kLoginSplash);
}

}  // namespace parvanta
