#include "match/local_nick_name.h"

#include "player/local_identity.h"
#include "platform/device.h"
#include "player/game_manager.h"

namespace parvanta {

std::string localNickName() {
    const GameManager& gm = GameManager::Instance();
    if (gm.identity)
        if (std::string name = gm.identity->matchNickName(); !name.empty()) return name;
    auto* client = Device::current().find<RealtimeClient>();
    return client ? client->nickName() : std::string();
}

void leftMatchRoom() {
    if (LocalIdentity* identity = GameManager::Instance().identity) identity->leftMatchRoom();
}

}  // namespace parvanta
