// Guest login, the service connection, the wait for the menu, reconnection
// and the user switch.
//
// Connection states as this object sees them: not logged in -> logged in
// (identity known) -> connecting, or offline mode -> at master (isInMaster)
// -> in lobby (isInLobby; the menu is loaded) -> in a room -> back in the
// lobby. A disconnection in the menu goes back to connecting (MainReconnect);
// one during a match ends this object (switchUser) and the start-up scene
// starts over with the disconnect hint.
#include <memory>
#include "online/online_links.h"

#include "player/scene_names.h"
#include "online/connection_lost_controller.h"
#include "online/online_session.h"
#include "online/guest_identity.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "player/game_manager.h"
#include "player/serializer.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

const std::string kGuest = "Guest";

std::string prefKey(std::string_view key) { return std::string(key); }

// The save file, or the kept last good copy when the file itself is missing
// or unreadable (the serializer falls back and says so).
RecordFiles readSaveFile() { return Serializer::Open(Device::current().storage(), MyPlayerData::SaveFileName); }

// A present record that cannot be read is never replaced: the shared record
// then keeps every change in memory, and the files stay for a later start
// (or a person) to read.
void keepFilesIfUnsafe(const RecordFiles& files, MyPlayerData& record) {
    if (files.safeToWrite) return;
    logWarning("Login: " + files.whyNotSafe +
               "; the files are kept as they are and this session's progress stays in memory");
    record.keepInMemoryOnly(files.whyNotSafe);
}

}  // namespace

void OnlineSession::login() {
    Device& device = Device::current();
    GameManager& gm = GameManager::Instance();
    Prefs& prefs = device.prefs();

    const RecordFiles files = readSaveFile();
    keepFilesIfUnsafe(files, gm.myPlayerData);
    const bool saved = files.loaded.has_value();
    const bool recovered = saved && files.loaded->recovered;
    if (saved) gm.myPlayerData.UpdateUserData_local(files.loaded->record);

    StringDictionary update;
    const std::string idKey = prefKey(PreferenceKeys::UniqueIdentifier);
    if (prefs.hasKey(idKey)) {
        playerId = prefs.getString(idKey);
        if (recovered) logWarning("Login: the save file was damaged or missing; the last good copy was restored");
        if (!saved && files.safeToWrite) {
            // A returning player whose progress is gone for good: he keeps his
            // user id and starts again from a new record.
            logWarning("Login: no save file and no good copy of it for player " + playerId +
                       "; a new record is made for the same id");
            startNewRecord();
        } else if (!saved) {
            logWarning("Login: the record of player " + playerId +
                       " cannot be read; he plays on from a new record kept in memory");
            startNewRecord();
        }
        const StringDictionary* data = gm.myPlayerData.localData().get();
        if (data && data->contains(MyPlayerData::PlayerName)) {
            playerName = gm.myPlayerData.GetPlayerName();
        } else {
            playerName = newGuestName(device.random());
            update.set(MyPlayerData::PlayerName, playerName);
            gm.nameMy = playerName;
            logWarning("Login: the record has no player name; the player is now " + playerName);
        }
    } else {
        playerName = newGuestName(device.random());
        update.set(MyPlayerData::PlayerName, playerName);
        gm.nameMy = playerName;
        playerId = newGuid(device.random());
        prefs.setString(idKey, playerId);
        startNewRecord();
    }

    // Made once, after the user id it proves: an id from before secrets
    // existed gets one now and is bound to it at its next connection.
    const std::string secretKey = prefKey(PreferenceKeys::IdentitySecret);
    if (!prefs.hasKey(secretKey) || prefs.getString(secretKey).empty())
        prefs.setString(secretKey, newIdentitySecret(device.random()));
    identitySecret = prefs.getString(secretKey);

    update.set(MyPlayerData::LoggedTypeKey, kGuest);
    gm.myPlayerData.UpdateUserData_local(update);
    prefs.setString(prefKey(PreferenceKeys::LoggedType), kGuest);
    prefs.save();
    connectToService();
}

void OnlineSession::startNewRecord() {
    // A new guest starts from the initial values.
    GameManager::Instance().myPlayerData.UpdateUserData_local(MyPlayerData::InitialUserData());
}

void OnlineSession::connectToService() {
    RealtimeClient* c = client();
    if (!c) return;
    if (deviceIsReachable()) {
        c->setOfflineMode(false);
        c->setAuthUserId(playerId);
        c->setAuthSecret(identitySecret);
        c->connectUsingSettings();
        c->setGameVersion(gameVersion);
        c->setNickName(playerName);
        getPlayerDataRequest();
        connectToChat();
    } else {
        // The local room carries the player's name like a real one would.
        c->setNickName(playerName);
        c->setOfflineMode(true);
        getPlayerDataRequest();
    }
}

void OnlineSession::connectToChat() {
    // The chat and presence connection comes with the friends feature; until
    // then a device is simply not visible to friends.
}

void OnlineSession::getPlayerDataRequest() {
    GameManager& gm = GameManager::Instance();
    std::shared_ptr<StringDictionary> data = gm.myPlayerData.localData();
    std::string inMemoryOnly = gm.myPlayerData.inMemoryOnly();
    // Files the login found unreadable are not read again: the record in
    // memory is the player's record for this session.
    if (inMemoryOnly.empty()) {
        RecordFiles files = readSaveFile();
        if (files.loaded) {
            data = std::make_shared<StringDictionary>(std::move(files.loaded->record));
        } else {
            // The login has just written the record; if it cannot be read back,
            // the copy in memory is the best there is.
            logWarning("The player record could not be read back; the copy in memory is used");
        }
        if (!files.safeToWrite) inMemoryOnly = files.whyNotSafe;
    }
    if (!data) data = std::make_shared<StringDictionary>();
    gm.myPlayerData = MyPlayerData(std::move(data), true);
    gm.myPlayerData.keepInMemoryOnly(std::move(inMemoryOnly));
    gm.wallet.rebind(gm.myPlayerData);  // observers show the balances just read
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

void OnlineSession::OnConnectedToMaster() {
    isInMaster = true;
    showReconnecting(false);
    if (deviceIsReachable())
        if (RealtimeClient* c = client()) c->joinLobby(customLobby);
}

void OnlineSession::OnJoinedLobby() { isInLobby = true; }

void OnlineSession::OnLeftLobby() {
    isInMaster = false;
    isInLobby = false;
}

void OnlineSession::OnDisconnected(DisconnectCause) {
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
    if (Element* window = GameManager::Instance().reconnectingWindow) window->setActive(shown);
}

void OnlineSession::disconnectFromService() {
    if (RealtimeClient* c = client()) c->disconnect();
}

void OnlineSession::switchUser() {
    Device& device = Device::current();
    Engine& eng = engine();
    device.prefs().setInt(prefKey(PreferenceKeys::GameSceneDisconnect), 1);
    destroy();
    GameManager& gm = GameManager::Instance();
    if (OnlineLinks::current().connectionLost) OnlineLinks::current().connectionLost->destroy();
    gm.avatarMy.clear();
    gm.resetAllData();
    eng.loadScene(names::kLoginSplash);
}

}  // namespace parvanta
