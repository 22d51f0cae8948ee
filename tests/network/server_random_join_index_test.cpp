// The matchmaker's index: the oldest fitting room, found without a scan,
// and a seat held for each join on its way.
#include <gtest/gtest.h>

#include "random_join_index.h"

namespace parvanta::server {
namespace {

RandomJoinCandidate room(const std::string& name, std::uint64_t seq, int maxPlayers, int freeSeats,
                         PropertyTable properties) {
    return RandomJoinCandidate{name, 0, seq, maxPlayers, freeSeats, std::move(properties)};
}

TEST(RandomJoinIndex, TakesTheOldestRoomThatHoldsEveryExpectedProperty) {
    RandomJoinIndex index;
    index.list(room("NEW", 3, 4, 3, {{"m", 1}}));
    index.list(room("OLD", 1, 4, 3, {{"m", 1}, {"v", std::string("x")}}));
    index.list(room("TWO", 2, 2, 1, {{"m", 1}}));
    index.list(room("ANY", 0, 0, -1, {{"m", 2}}));

    struct Case {
        PropertyTable expected;
        int maxPlayers;
        std::vector<std::string> skip;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {{{"m", 1}}, 4, {}, "OLD"},
        {{{"m", 1}}, 0, {}, "OLD"},
        {{{"m", 1}}, 2, {}, "TWO"},
        {{{"m", 1}, {"v", std::string("x")}}, 4, {}, "OLD"},
        {{{"m", 1}}, 4, {"OLD"}, "NEW"},
        {{{"m", 1}}, 3, {}, std::nullopt},
        {{{"m", 3}}, 0, {}, std::nullopt},
        {{{"m", std::string("1")}}, 0, {}, std::nullopt},  // a text is not a number
        {{}, 0, {}, "ANY"},
        {{{"m", 2}}, 0, {}, "ANY"},
    };
    for (const Case& c : cases) {
        RandomJoinIndex copy = index;
        const auto taken = copy.take(c.expected, c.maxPlayers, c.skip);
        EXPECT_EQ(taken ? std::optional<std::string>(taken->room) : std::nullopt, c.want)
            << "maxPlayers " << c.maxPlayers << ", " << c.expected.size() << " expected";
    }
}

TEST(RandomJoinIndex, HoldsSeatsForJoinsOnTheirWayAndFollowsChanges) {
    RandomJoinIndex index;
    index.list(room("HALL", 1, 2, 1, {{"m", 1}}));
    ASSERT_TRUE(index.take({{"m", 1}}, 2, {}));
    EXPECT_FALSE(index.take({{"m", 1}}, 2, {}));  // its last seat is held
    index.list(room("HALL", 1, 2, 1, {{"m", 1}}));  // the join went elsewhere after all
    EXPECT_TRUE(index.take({{"m", 1}}, 2, {}));

    index.list(room("HALL", 1, 2, 1, {{"m", 2}}));  // its mode changed
    EXPECT_FALSE(index.take({{"m", 1}}, 2, {}));
    EXPECT_TRUE(index.take({{"m", 2}}, 2, {}));
    index.unlist("HALL");
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(index.take({}, 0, {}));
}

}  // namespace
}  // namespace parvanta::server
