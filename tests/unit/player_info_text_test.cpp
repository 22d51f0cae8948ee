// The player-info window's figures: the win rate rounds halves to the even
// percent, and every figure comes from the record it is given.
#include "match/player_info_text.h"

#include <gtest/gtest.h>

#include <set>

namespace parvanta {
namespace {

// Exact halves go to the even neighbour: 3 of 8 is 37.5 and becomes 38, while 1 of 8 is 12.5 and
// becomes 12. With no games played the rate is 0%, even if wins are recorded, so nothing is
// divided by zero.
TEST(PlayerInfoText, WinRateInWholePercentHalvesToEven) {
    struct Case {
        int won, played;
        const char* rate;
    };
    const Case cases[] = {{0, 10, "0%"}, {3, 0, "0%"},  {0, 0, "0%"},  {3, 8, "38%"}, {1, 8, "12%"},
                          {1, 3, "33%"}, {1, 2, "50%"}, {5, 5, "100%"}, {1, 200, "0%"}, {5, 8, "62%"}};
    for (const Case& c : cases) EXPECT_EQ(winRateText(c.won, c.played), c.rate) << c.won << " of " << c.played;
}

// The games won are the sum of the two win counts: 2 and 1 give 3, which is 38% of 8 games. In the
// row at the bound the sum is 4294967294, twice the games played, and the rate is held at 100%.
TEST(PlayerInfoText, EveryFigureOfTheRecordUnderItsCaption) {
    struct Case {
        const char* played;
        const char* two;
        const char* four;
        std::array<const char*, kPlayerFigureCount> shown;  // in kPlayerFigures order
    };
    const Case cases[] = {
        {"8", "2", "1", {"4500", "1200", "8", "3", "38%", "2", "1"}},
        {"0", "0", "0", {"4500", "1200", "0", "0", "0%", "0", "0"}},
        {"3", "1", "0", {"4500", "1200", "3", "1", "33%", "1", "0"}},
        // Two counts at the bound add up beyond an int.
        {"2147483647", "2147483647", "2147483647", {"4500", "1200", "2147483647", "4294967294", "100%", "2147483647", "2147483647"}},
    };
    for (const Case& c : cases) {
        MyPlayerData record;
        auto& data = *record.localData();
        data.set(MyPlayerData::GamesPlayedKey, c.played);
        data.set(MyPlayerData::TwoPlayerWinsKey, c.two);
        data.set(MyPlayerData::FourPlayerWinsKey, c.four);
        data.set(MyPlayerData::TotalEarningsKey, "4500");
        data.set(MyPlayerData::CoinsKey, "1200");
        const auto figures = playerFigures(record);
        for (std::size_t i = 0; i < kPlayerFigureCount; ++i)
            EXPECT_EQ(figures[i], c.shown[i]) << playerFigureCaption(kPlayerFigures[i]) << " of " << c.played;
    }
    // A set drops duplicates, so its size equals the number of figures only if no two captions are
    // the same.
    std::set<std::string> captions;
    for (PlayerFigure figure : kPlayerFigures) captions.insert(playerFigureCaption(figure));
    EXPECT_EQ(captions.size(), kPlayerFigureCount) << "every figure has a caption of its own";
}

}  // namespace
}  // namespace parvanta
