// "Play against the computer", as the menu and the game setup screen will
// start it: the choices for the next match, the lobby screen, matchmaking.
#pragma once

#include "player/game_modes.h"

namespace parvanta {

// For the current device, in "MenuScene": sets offLineActive, the table kind
// (TwoPlayer for 2 seats, FourPlayer for 3 or 4), requiredPlayers = seats
// (3 seats means two computer players), the fee and the mode, opens the
// lobby screen and starts matchmaking. Refuses, with a log line and nothing
// changed, outside the menu, with a seat count outside 2..4, while a search
// or a room is already under way, and when the coins do not cover the fee
// (the no-coins dialog is shown then).
bool startOfflineMatch(MyGameMode mode, int seats, int fee);

}  // namespace parvanta
