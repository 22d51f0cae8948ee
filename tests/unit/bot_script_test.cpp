// The room's creator writes the computer-move script for its turn time and
// every device, the creator included, reads it back with the same turn time:
// a script one of them refuses sends that device out of the room.
#include "online/bot_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace parvanta {
namespace {

// The whole range of turn times, finely where the pause bounds change shape
// (1.5 s floor, 12 s where the floor meets an eighth of the turn, 15 s where
// a tenth of the turn takes over), then the floats around each corner.
std::vector<float> turnTimesToTry() {
    std::vector<float> times;
    for (float t = kShortestTurnTime; t < 30.0f; t += 0.01f) times.push_back(t);
    for (float t = 30.0f; t <= kLongestTurnTime; t += 0.5f) times.push_back(t);
    for (const float corner : {kShortestTurnTime, 1.3f, 1.5f, 12.0f, 15.0f, 20.0f, kLongestTurnTime}) {
        times.push_back(corner);
        times.push_back(std::nextafter(corner, 0.0f));
        times.push_back(std::nextafter(corner, kLongestTurnTime * 2));
    }
    return times;
}

TEST(BotScript, EveryTurnTimeInRangeGivesAScriptThatReadsBack) {
    RandomSource random(7);
    for (const float turnTime : turnTimesToTry()) {
        SCOPED_TRACE("turn time " + std::to_string(turnTime));
        const std::string text = generateBotScript(random, turnTime);
        std::string why;
        const auto script = parseBotScript(text, turnTime, &why);
        ASSERT_TRUE(script) << why;
        ASSERT_EQ(script->delays.size(), 100u);
        const float low = botDelayLow(turnTime), high = botDelayHigh(turnTime);
        EXPECT_LE(low, high);
        EXPECT_LE(high, scriptTurnTime(turnTime)) << "a pause longer than the turn";
        for (const float delay : script->delays) {
            // Written with six decimals, rounded down.
            EXPECT_GE(delay, low - 1e-6f);
            EXPECT_LE(delay, high);
        }
    }
}

// A broken turn time (none, negative, not a number) still gives a script
// the same device reads back, with pauses of the shortest turn.
TEST(BotScript, TurnTimesOutsideTheRangeAreTakenAsItsNearestEnd) {
    const struct {
        float turnTime;
        float as;
    } cases[] = {
        {0.0f, kShortestTurnTime},
        {-5.0f, kShortestTurnTime},
        {std::numeric_limits<float>::quiet_NaN(), kShortestTurnTime},
        {std::numeric_limits<float>::infinity(), kLongestTurnTime},
        {1e9f, kLongestTurnTime},
    };
    RandomSource random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turnTime);
        EXPECT_EQ(botDelayLow(c.turnTime), botDelayLow(c.as));
        EXPECT_EQ(botDelayHigh(c.turnTime), botDelayHigh(c.as));
        std::string why;
        EXPECT_TRUE(parseBotScript(generateBotScript(random, c.turnTime), c.turnTime, &why)) << why;
    }
}

}  // namespace
}  // namespace parvanta
