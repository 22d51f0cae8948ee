// The one seam between what matchmaking leaves in the next table (NextTable)
// today and what the match scene is given: its MatchSetup, the wallet its
// fee and prizes go through and the room it counts ready seats in. When
// matchmaking builds the setup itself, these functions are all that changes.
#pragma once

#include "match/match_room.h"
#include "match/match_setup.h"

namespace parvanta {

class MyPlayerData;
class Wallet;

// The current device's next match as matchmaking has filled it in.
MatchSetup matchSetupFromNextTable();

// The current device's table as its match sees it.
MatchRoom& lobbyMatchRoom();

// The current device's wallet (the one the menu's labels observe) and the
// record it holds.
Wallet& lobbyWallet();
MyPlayerData& lobbyRecord();

}  // namespace parvanta
