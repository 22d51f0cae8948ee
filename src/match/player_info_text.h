// What the player-info window says of a player: the name, then the record's
// figures in plain decimal, one a line. The same window text in the menu
// (the player's own record) and in a match (any seat's).
#pragma once

#include <string>

#include "player/my_player_data.h"

namespace parvanta {

std::string playerInfoText(const std::string& name, const MyPlayerData& record);

// Wins over games played, in whole percent with halves to the even one:
// "0%" with no win or no game.
std::string winRateText(int won, int played);

}  // namespace parvanta
