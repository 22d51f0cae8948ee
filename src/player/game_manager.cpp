/*
 * Gives access to the device's shared game state, resets its match fields and passes the avatar
 * key on to the realtime client if there is one.
 */
#include "player/game_manager.h"

#include "platform/device.h"

namespace parvanta {

GameManager& GameManager::Instance() { return Device::current().state<GameManager>(); }

// Choices such as mode, type and requiredPlayers keep their values.
void GameManager::resetAllData() {
    gameSceneStarted = false;
    readyPlayersCount = 1;
    currentPlayersCount = 0;
    offlineMode = false;
    opponentsIDs = std::vector<std::string>(3);
    opponentsNames = std::vector<std::string>(3);
    opponentsAvatars = std::vector<Picture>(3);
}

void GameManager::setAvatarforPhoton(const std::string& avatarindex) {
    myCustomProperties["AvatarIndex"] = avatarindex;
    if (auto* client = Device::current().find<RealtimeClient>()) client->setLocalPlayerProperties(myCustomProperties);
}

}  // namespace parvanta
