// The starts of a match as a player makes them in the menu, for the
// simulator and the tests: play against the computer, a random online table,
// a private table created or joined by its code. The online ones press the
// game setup screen's own elements (toggles, minus and plus, start) the way
// a player's taps would, after doing what the main menu's table buttons do
// (table kind, not against the computer, show the setup screen).
#pragma once

#include <string>

#include "rules/game_modes.h"

namespace parvanta {

// For the current device, in "MenuScene": sets offLineActive, the table kind
// (TwoPlayer for 2 seats, FourPlayer for 3 or 4), requiredPlayers = seats
// (3 seats means two computer players), the fee and the mode, opens the
// lobby screen and starts matchmaking. Refuses, with a log line and nothing
// changed, outside the menu, with a seat count outside 2..4, while a search
// or a room is already under way, and when the coins do not cover the fee
// (the no-coins dialog is shown then).
bool startOfflineMatch(MyGameMode mode, int seats, int fee);

// For the current device, in "MenuScene", with a network: a random online
// table of `type` (TwoPlayer or FourPlayer) in `mode` for `fee`, which must
// be one of the setup screen's fees. True when the lobby screen opened and
// the search began; false, with a log line, when the start was refused: not
// in the menu, no network, a room already under way, a fee not on the list,
// or coins that do not cover it (the no-coins dialog is shown then).
bool startOnlineMatch(MyGameMode mode, MyGameType type, int fee);

// As above for a private table this player creates: a room with a new code
// is asked for and the lobby screen shows the code once it exists.
bool createPrivateTable(MyGameMode mode, int fee);

// Types `code` into the join-by-code dialog of the private table and presses
// join. False when the join button does not take it (fewer than six
// characters) or the start is refused as above. The room's fee is known only
// once joined; a guest whose coins do not cover it leaves the room again and
// sees the no-coins dialog.
bool joinPrivateTable(const std::string& code);

// The lobby's start button of a private table's creator. False when it is
// not interactable (nobody else in the room yet) or not shown.
bool startPrivateMatchNow();

}  // namespace parvanta
