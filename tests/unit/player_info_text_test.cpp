// The player-info window's figures: the win rate rounds halves to the even
// percent, and every figure comes from the record it is given.
#include "match/player_info_text.h"

#include <gtest/gtest.h>

namespace parvanta {
namespace {

TEST(PlayerInfoText, WinRateInWholePercentHalvesToEven) {
    struct Case {
        int won, played;
        const char* rate;
    };
    const Case cases[] = {{0, 10, "0%"}, {3, 0, "0%"}, {3, 8, "38%"}, {1, 8, "12%"}, {1, 3, "33%"}, {5, 5, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(winRateText(c.won, c.played), c.rate) << c.won << " of " << c.played;
}

TEST(PlayerInfoText, EveryFigureOfTheRecordOneALine) {
    MyPlayerData record;
    auto& data = *record.localData();
    data.set(MyPlayerData::GamesPlayedKey, "8");
    data.set(MyPlayerData::TwoPlayerWinsKey, "2");
    data.set(MyPlayerData::FourPlayerWinsKey, "1");
    data.set(MyPlayerData::TotalEarningsKey, "4500");
    data.set(MyPlayerData::CoinsKey, "1200");
    EXPECT_EQ(playerInfoText("Ann", record),
              "Ann\nTotal earnings: 4500\nCoins: 1200\nGames played: 8\nGames won: 3\nWin rate: 38%\n"
              "Wins (2 players): 2\nWins (4 players): 1");
}

}  // namespace
}  // namespace parvanta
