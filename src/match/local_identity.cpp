/*
 * Answers with the connection manager's player name when one is set, else the realtime client's
 * nick name, or an empty string without a client.
 */
#include "match/local_identity.h"

#include "online/connection_manager.h"
#include "platform/device.h"
#include "player/game_manager.h"

namespace parvanta {

std::string localNickName() {
    const GameManager& gm = GameManager::Instance();
    if (gm.connManager && !gm.connManager->PlayerName.empty()) return gm.connManager->PlayerName;
    auto* client = Device::current().find<RealtimeClient>();
    return client ? client->nickName() : std::string();
}

}  // namespace parvanta
