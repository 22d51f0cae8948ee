/*
 * Turns a player's record into the texts of the info window. playerFigures reads the counts once,
 * derives the wins and the win rate from them, and fills one text for each entry of
 * kPlayerFigures, so the position in that array ties a value to its caption.
 */
#include "match/player_info_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace parvanta {

const char* playerFigureCaption(PlayerFigure figure) {
    switch (figure) {
        case PlayerFigure::TotalEarnings: return "Total earnings";
        case PlayerFigure::CurrentMoney: return "Coins";
        case PlayerFigure::GamesWon: return "Games won";
        case PlayerFigure::WinRate: return "Win rate";
        case PlayerFigure::TwoPlayerWins: return "Wins (2 players)";
        case PlayerFigure::FourPlayerWins: return "Wins (4 players)";
        case PlayerFigure::GamesPlayed: return "Games played";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string winRateText(int won, int played) {
    // Also keeps a record without games from dividing by zero.
    if (won <= 0 || played <= 0) return "0%";
    // Single precision and the default rounding (to nearest, ties to even).
    const float rate = static_cast<float>(won) / static_cast<float>(played) * 100.0f;
    // 1 win in 8 games is 12.5 and gives "12%"; 3 in 8 is 37.5 and gives "38%".
    return std::to_string(static_cast<long>(std::nearbyint(rate))) + "%";
}

std::array<std::string, kPlayerFigureCount> playerFigures(const MyPlayerData& record) {
    const int played = record.getPlayedGamesCount();
    const int two = record.getTwoPlayerWins();
    const int four = record.getFourPlayerWins();
    // Two counts near the 32-bit bound would wrap as an int.
    const long long won = static_cast<long long>(two) + four;
    logInfo("WON: " + std::to_string(won));
    logInfo("played: " + std::to_string(played));
    std::array<std::string, kPlayerFigureCount> figures;
    for (std::size_t i = 0; i < kPlayerFigureCount; ++i) {
        std::string& value = figures[i];
        // Choosing by figure, not by index, lets kPlayerFigures be reordered without touching this
        // switch.
        switch (kPlayerFigures[i]) {
            case PlayerFigure::TotalEarnings: value = std::to_string(record.getTotalEarnings()); break;
            case PlayerFigure::CurrentMoney: value = std::to_string(record.getCoins()); break;
            case PlayerFigure::GamesWon: value = std::to_string(won); break;
            case PlayerFigure::WinRate:
                // winRateText takes an int, so a larger sum is held at the int maximum here, while
                // GamesWon shows the full sum.
                value = winRateText(static_cast<int>(std::min<long long>(won, std::numeric_limits<int>::max())), played);
                break;
            case PlayerFigure::TwoPlayerWins: value = std::to_string(two); break;
            case PlayerFigure::FourPlayerWins: value = std::to_string(four); break;
            case PlayerFigure::GamesPlayed: value = std::to_string(played); break;
        }
    }
    return figures;
}

}  // namespace parvanta
