// The fortune wheel's arithmetic: the weighted draw with its never-drawn
// total, the sector angles, the way back for a player who cannot pay a
// table, and the ease of the spin.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/random.h"
#include "ui/fortune_wheel_sectors.h"

namespace parvanta {
namespace {

// The weights are added from the left, and the first sector whose sum is at least r wins. With
// weights 0, 5, 0, 5 the sums are 0, 5, 5, 10, so r 1 gives sector 1 and r 6 gives sector 3. A
// weight of 0 adds nothing, so such a sector is never the first to reach an r of 1 or more. Empty
// or all-zero weights fall back to sector 0.
TEST(FortuneWheelSpin, TheDrawFindsTheFirstSectorWhoseRunningSumReachesIt) {
    struct Case {
        std::vector<int> weights;
        int r;
        int sector;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, 1, 0},      {{1, 1, 1, 1}, 2, 1},        {{1, 1, 1, 1}, 3, 2},
        {{100, 100, 100}, 1, 0},   {{100, 100, 100}, 100, 0},   {{100, 100, 100}, 101, 1},
        {{100, 100, 100}, 299, 2}, {{0, 5, 0, 5}, 1, 1},        {{0, 5, 0, 5}, 6, 3},
        {{1}, 1, 0},               {{}, 1, 0},                  {{0, 0}, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sectorForDraw(c.weights, c.r), c.sector) << "r " << c.r;
}

TEST(FortuneWheelSpin, RIsAtLeastOneAndNeverTheTotal) {
    // The fixed seed makes the run repeatable, and 2000 draws give each of the 100 values below
    // 101 about twenty chances.
    RandomSource random(7);
    for (int total : {1, 2, 4, 101}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(drawValue(total, random));
        // A total of 1 has no positive value below it, so 1 itself is drawn.
        const int highest = total <= 1 ? 1 : total - 1;
        EXPECT_EQ(*seen.begin(), 1) << total;
        EXPECT_EQ(*seen.rbegin(), highest) << total;
        EXPECT_EQ(static_cast<int>(seen.size()), highest) << "every value below the total comes up: " << total;
    }
    // Four equal sectors: the fourth is never the result.
    std::vector<WheelSector> four(4, WheelSector{"1", 1, Currency::Coins, 1000});
    std::set<int> results;
    // 1000 coins cover the 300, so the weights stay as they are: total 4, r from 1 to 3, sectors 0
    // to 2.
    for (int i = 0; i < 500; ++i) results.insert(drawSector(four, 1000, 300, random));
    EXPECT_EQ(results, (std::set<int>{0, 1, 2}));
}

TEST(FortuneWheelSpin, SectorAnglesAreWholeStepsFromTheFirst) {
    struct Case {
        int count;
        std::vector<int> angles;
    };
    // The step is 360 divided by the count in whole numbers and then multiplied: seven sectors
    // step by 51 and end at 357, not 360.
    const Case cases[] = {
        {4, {90, 180, 270, 360}},
        {8, {45, 90, 135, 180, 225, 270, 315, 360}},
        {7, {51, 102, 153, 204, 255, 306, 357}},
        {1, {360}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(sectorAngle(i, c.count), c.angles[static_cast<std::size_t>(i)]) << c.count;
}

TEST(FortuneWheelSpin, APlayerWhoCannotPayATableIsDrawnOnlySectorsThatLetHimPlay) {
    const std::vector<WheelSector> sectors = {
        {"100", 10, Currency::Coins, 100}, {"5", 10, Currency::Diamonds, 5}, {"300", 10, Currency::Coins, 300},
        {"50", 0, Currency::Coins, 50},    {"1 000", 10, Currency::Coins, 1000},
    };
    struct Case {
        int coins;
        std::vector<int> weights;
    };
    // Below 300 coins a coin sector keeps its weight only if its prize lifts the balance to 300:
    // with 0 coins the 100 drops out, with 200 it just reaches 300 and stays. Diamonds drop out in
    // both. From 300 on, the sectors have their own weights.
    const Case cases[] = {
        {0, {0, 0, 10, 0, 10}},
        {200, {10, 0, 10, 0, 10}},
        {299, {10, 0, 10, 0, 10}},
        {300, {10, 10, 10, 0, 10}},
        {50000, {10, 10, 10, 0, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawWeights(sectors, c.coins, 300), c.weights) << c.coins;
    // No sector could help: the wheel keeps its own weights.
    const std::vector<WheelSector> diamondsOnly = {{"5", 3, Currency::Diamonds, 5}};
    EXPECT_EQ(drawWeights(diamondsOnly, 0, 300), std::vector<int>{3});
}

TEST(FortuneWheelSpin, TheDesignedWheelIsEightSectorsAndAWayBackFromZero) {
    const auto& sectors = WheelDesign::sectors();
    ASSERT_EQ(sectors.size(), 8u);
    long long weight = 0;
    long long coinsTimesWeight = 0;
    for (const WheelSector& s : sectors) {
        EXPECT_GT(s.Probability, 0);
        EXPECT_GT(s.amount, 0);
        weight += s.Probability;
        // Diamond sectors count in the weight but bring no coins, which lowers the average.
        if (s.currency == Currency::Coins) coinsTimesWeight += static_cast<long long>(s.amount) * s.Probability;
    }
    EXPECT_LT(coinsTimesWeight / weight, WheelDesign::kTurnCost) << "a paid spin does not make coins on average";
    RandomSource random(3);
    for (int i = 0; i < 300; ++i) {
        const WheelSector& won = sectors[static_cast<std::size_t>(drawSector(sectors, 0, 300, random))];
        EXPECT_EQ(won.currency, Currency::Coins);
        EXPECT_GE(won.amount, 300);
    }
}

TEST(FortuneWheelSpin, TheEaseRisesFromZeroToOneSlowAtBothEnds) {
    struct Case {
        double p;
        double e;
    };
    // The curve mirrors itself about the middle: the values at 0.25 and 0.75 add up to 1.
    const Case cases[] = {{0, 0}, {0.5, 0.5}, {1, 1}, {0.25, 0.103515625}, {0.75, 0.896484375}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(easeInOut(c.p), c.e) << c.p;
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
        const double e = easeInOut(i / 100.0);
        EXPECT_GE(e, last);
        last = e;
    }
}

}  // namespace
}  // namespace parvanta
