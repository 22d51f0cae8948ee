// The leaderboard against the real server: the latest reported coin balance
// of each user, ranked with ties sharing a rank, the asker's own rank beside
// the top; a score is shown once stored, and a restart keeps it.
#include <limits>
#include <thread>

#include "network/social_test_support.h"

namespace parvanta::testing {
namespace {

using namespace wire;

constexpr auto kMost = std::numeric_limits<std::int32_t>::max();
constexpr auto kLeast = std::numeric_limits<std::int32_t>::min();

// The leaderboard as `userId` sees it once its own score is `wanted` (each
// look on a new connection, as the limit is per connection).
std::optional<Leaderboard> boardShowing(std::uint16_t port, const std::string& userId, const std::string& nick,
                                        std::int32_t wanted) {
    std::optional<Leaderboard> board;
    for (int look = 0; look < 50; ++look) {
        auto c = socialClient(port, userId, nick);
        c->send(ShowLeaderboard{});
        board = c->waitFor<Leaderboard>();
        if (board && board->ownRank > 0 && board->ownScore == wanted) return board;
        std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << userId << " never saw its score " << wanted;
    return board;
}

// The nick and score of the one entry a newcomer sees on `server`'s board.
std::optional<std::pair<std::string, std::int32_t>> onlyEntryOf(const ServerProcess& server) {
    auto newcomer = socialClient(server.port(), "u-newcomer", "New");
    newcomer->send(ShowLeaderboard{});
    const auto board = newcomer->waitFor<Leaderboard>();
    if (!board || board->top.size() != 1) return std::nullopt;
    return std::pair(board->top[0].nickName, board->top[0].score);
}

TEST_F(SocialTest, TheLeaderboardRanksTheLatestScoresWithTiesSharingARank) {
    ServerProcess server(flags({"--score-flush-ms", "50"}));
    const struct {
        const char* id;
        const char* nick;
        std::int32_t score;
    } players[] = {{"u-ana", "Ana", 500}, {"u-bo", "Bo", 900}, {"u-cy", "Cy", 500}, {"u-dee", "Dee", kLeast},
                   {"u-eve", "Eve", kMost}};
    for (const auto& p : players) {
        auto c = socialClient(server.port(), p.id, p.nick);
        c->send(ReportScore{p.score - 1 + (p.score == kLeast ? 1 : 0)});
        c->send(ReportScore{p.score});  // the latest wins
        ASSERT_TRUE(settled(*c));
    }
    // Eve reported last: once hers is stored, all are.
    ASSERT_TRUE(boardShowing(server.port(), "u-eve", "Eve", kMost));
    const auto board = boardShowing(server.port(), "u-cy", "Cy", 500);
    ASSERT_TRUE(board);
    const std::vector<std::tuple<int, std::string, std::int32_t>> expected = {
        {1, "Eve", kMost}, {2, "Bo", 900}, {3, "Ana", 500}, {3, "Cy", 500}, {5, "Dee", kLeast}};
    ASSERT_EQ(board->top.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::tuple(board->top[i].rank, board->top[i].nickName, board->top[i].score), expected[i]) << i;
    EXPECT_EQ(board->ownRank, 3);
    // One who never reported sees the board and no rank of its own.
    auto newcomer = socialClient(server.port(), "u-new", "New");
    newcomer->send(ShowLeaderboard{});
    const auto seen = newcomer->waitFor<Leaderboard>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->top.size(), expected.size());
    EXPECT_EQ(std::pair(seen->ownRank, seen->ownScore), std::pair(0, 0));
    // A score falls as the balance does, and the ranks follow.
    auto eve = socialClient(server.port(), "u-eve", "Eve");
    eve->send(ReportScore{100});
    const auto after = boardShowing(server.port(), "u-eve", "Eve", 100);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->ownRank, 4);
    EXPECT_EQ(after->top.at(0).nickName, "Bo");
}

TEST_F(SocialTest, ScoresBeyondThirtyTwoBitsAreRefusedAndAskingIsLimited) {
    ServerProcess server(flags());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    for (const char* score : {"2147483648", "-2147483649"}) {
        ana->sendText(std::string(R"({"op":"reportScore","score":)") + score + "}");
        EXPECT_TRUE(ana->waitFor<Error>()) << score;
    }
    for (int i = 0; i < 5; ++i) {
        ana->send(ShowLeaderboard{});
        ASSERT_TRUE(ana->waitFor<Leaderboard>()) << i;
    }
    ana->send(ShowLeaderboard{});
    const auto failed = refusal(*ana);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kRateLimited);
    EXPECT_EQ(failed->op, "leaderboard");
}

TEST_F(SocialTest, AStoredScoreOutlivesARestart) {
    {
        ServerProcess server(flags({"--score-flush-ms", "50"}));
        auto ana = socialClient(server.port(), "u-ana", "Ana");
        ana->send(ReportScore{4000});
        ASSERT_TRUE(boardShowing(server.port(), "u-ana", "Ana", 4000));
    }
    ServerProcess again(flags());
    EXPECT_EQ(onlyEntryOf(again), (std::pair<std::string, std::int32_t>{"Ana", 4000}));
}

// What waits for its flush when the server is stopped (SIGTERM) is
// written on the way out: a score and a new nick.
TEST_F(SocialTest, AGracefulStopWritesWhatWaitsForItsFlush) {
    {
        ServerProcess server(flags({"--score-flush-ms", "600000"}));
        auto ana = socialClient(server.port(), "u-ana", "Ana");
        ana->send(ReportScore{1234});
        ana->send(SetPlayer{std::string("Anna"), {}});
        ASSERT_TRUE(settled(*ana));
        ana.reset();
        EXPECT_EQ(server.stop(), 0);
    }
    ServerProcess again(flags());
    EXPECT_EQ(onlyEntryOf(again), (std::pair<std::string, std::int32_t>{"Anna", 1234}));
}

}  // namespace
}  // namespace parvanta::testing
