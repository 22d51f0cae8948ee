// Usage events raised where the game does the thing reach the device's
// usage queue, counted under today's UTC day.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_scene.h"
#include "player/analytics_log.h"
#include "player/usage_day.h"
#include "support/match_fixture.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

// The queue groups counts by UTC day, so the lookup asks for today's day by the same clock. A name
// that was not raised reads as 0.
int queued(Device& device, const std::string& name) {
    return device.state<AnalyticsLog>().usageQueue().counts().countOf(usageDayNow(), name);
}

TEST(UsageEvents, AMatchStartCountsItsKindOfTable) {
    struct Case {
        MyGameType type;
        bool online;
        std::vector<std::string> raised;
    };
    // A private table raises two events for one start, the others one. Offline, both table sizes
    // share a single name.
    const Case cases[] = {
        {MyGameType::TwoPlayer, false, {"offlineGameStart"}},
        {MyGameType::FourPlayer, false, {"offlineGameStart"}},
        {MyGameType::TwoPlayer, true, {"online2PlayerGameStart"}},
        {MyGameType::FourPlayer, true, {"online4PlayerGameStart"}},
        {MyGameType::Private, true, {"onlinePrivateGameStart", "privateGameStart"}},
    };
    const std::string all[] = {"offlineGameStart", "online2PlayerGameStart", "online4PlayerGameStart",
                               "onlinePrivateGameStart", "privateGameStart"};
    for (const Case& c : cases) {
        test::FixtureTable table;
        table.type = c.type;
        table.online = c.online;
        // The two-player table gets one computer opponent; the four-player and private tables get
        // three.
        table.computerSeats = c.type == MyGameType::TwoPlayer ? 1 : 3;
        // A new match per case gives a new device, so the counts start from zero and the expected
        // values stay 0 or 1.
        test::MatchFixture match(table);
        // Going through the full list of names also catches an event raised for the wrong kind of
        // table, which has to count 0.
        for (const std::string& name : all) {
            const bool expected = std::find(c.raised.begin(), c.raised.end(), name) != c.raised.end();
            EXPECT_EQ(queued(match.device(), name), expected ? 1 : 0)
                << name << " for table kind " << static_cast<int>(c.type) << (c.online ? " online" : " offline");
        }
    }
}

TEST(UsageEvents, TheMenuCountsVisitsToTheStorePage) {
    appdev::AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    // The button is looked up again for each click, and both clicks must count, so visits are not
    // merged into one per session.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(phone.find(names::menu::kStoreButton)->click());
    EXPECT_EQ(queued(phone.device, "storePageVisit"), 2);
}

}  // namespace
}  // namespace parvanta
