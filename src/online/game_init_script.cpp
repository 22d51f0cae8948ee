/*
 * Sends the room owner's greeting to the other devices.
 */
#include "online/game_init_script.h"

#include "platform/raise_event.h"
#include "wire/match_codes.h"

namespace parvanta {

void GameInitScript::start() {
    // Reads the live table, so ownership counts as of now.
    if (table_.roomOwner) raiseToOthers(kRoomCreatorHello, {}, false);
}

}  // namespace parvanta
