#include "online/game_init_script.h"

#include "online/next_table.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"

namespace parvanta {

void GameInitScript::start() {
    if (NextTable::current().roomOwner) raiseToOthers(kRoomCreatorHello, {}, false);
}

}  // namespace parvanta
