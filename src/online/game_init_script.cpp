#include "online/game_init_script.h"

#include "player/game_manager.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"

namespace parvanta {

void GameInitScript::start() {
    if (GameManager::Instance().roomOwner) raiseToOthers(kRoomCreatorHello, {}, false);
}

}  // namespace parvanta
