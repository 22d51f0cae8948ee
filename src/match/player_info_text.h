// What the player-info window says of a player: the record's figures in
// plain decimal, each under its caption. The same figures in the menu (the
// player's own record) and in a match (any seat's).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "player/my_player_data.h"

namespace parvanta {

enum class PlayerFigure { TotalEarnings, CurrentMoney, GamesPlayed, GamesWon, WinRate, TwoPlayerWins, FourPlayerWins };
inline constexpr std::size_t kPlayerFigureCount = 7;

// Every figure in the order the window lists them.
inline constexpr std::array<PlayerFigure, kPlayerFigureCount> kPlayerFigures = {
    PlayerFigure::TotalEarnings, PlayerFigure::CurrentMoney,  PlayerFigure::GamesPlayed,    PlayerFigure::GamesWon,
    PlayerFigure::WinRate,       PlayerFigure::TwoPlayerWins, PlayerFigure::FourPlayerWins,
};

// The caption a figure is shown under, as a reader hears it before the value.
const char* playerFigureCaption(PlayerFigure figure);

// The figures of `record`, indexed as kPlayerFigures.
std::array<std::string, kPlayerFigureCount> playerFigures(const MyPlayerData& record);

// Wins over games played, in whole percent with halves to the even one:
// "0%" with no win or no game.
std::string winRateText(int won, int played);

}  // namespace parvanta
