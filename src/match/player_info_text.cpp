#include "match/player_info_text.h"

#include <cmath>

namespace parvanta {

std::string winRateText(int won, int played) {
    if (won <= 0 || played <= 0) return "0%";
    // Single precision and the default rounding (to nearest, ties to even).
    const float rate = static_cast<float>(won) / static_cast<float>(played) * 100.0f;
    return std::to_string(static_cast<long>(std::nearbyint(rate))) + "%";
}

std::string playerInfoText(const std::string& name, const MyPlayerData& record) {
    const int played = record.getPlayedGamesCount();
    const int two = record.getTwoPlayerWins();
    const int four = record.getFourPlayerWins();
    return name + "\nTotal earnings: " + std::to_string(record.getTotalEarnings()) +
           "\nCoins: " + std::to_string(record.getCoins()) + "\nGames played: " + std::to_string(played) +
           "\nGames won: " + std::to_string(two + four) + "\nWin rate: " + winRateText(two + four, played) +
           "\nWins (2 players): " + std::to_string(two) + "\nWins (4 players): " + std::to_string(four);
}

}  // namespace parvanta
