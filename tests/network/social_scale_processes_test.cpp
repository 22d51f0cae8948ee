// The social services over several real server processes sharing one real
// redis-server and one database folder: friends connected to different
// processes message, invite and see each other as on one server, the
// friendship is stored once, every process shows one leaderboard, and a
// user id bound on one process holds on all of them.
#include <signal.h>

#include <sqlite3.h>

#include <thread>

#include "network/social_test_support.h"
#include "network/support/redis_process.h"

namespace parvanta::testing {
namespace {

using namespace wire;

class SocialScaleTest : public SocialTest {
protected:
    void SetUp() override {
        if (const auto missing = RedisProcess::redisMissing()) GTEST_SKIP() << *missing;
        SocialTest::SetUp();
        redis = std::make_unique<RedisProcess>();
    }

    // One process more, on a port chosen first (its --public-url names it),
    // once it has reached Redis.
    std::unique_ptr<ServerProcess> process(std::vector<std::string> more = {}) {
        const std::string port = std::to_string(freeLoopbackPort());
        more.insert(more.end(), {"--port", port, "--redis", redis->url(), "--public-url", "ws://127.0.0.1:" + port + "/ws"});
        auto started = std::make_unique<ServerProcess>(flags(more));
        if (!reachesRedis(*started)) throw std::runtime_error("the server never reached Redis");
        return started;
    }

    static bool reachesRedis(const ServerProcess& server) { return redisSays(server, "up"); }
    // Whether the process's /healthz says `state` ("up", "down") within 8 s.
    static bool redisSays(const ServerProcess& server, const std::string& state) {
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        while (httpGet(server.port(), "/healthz").body.find("redis: " + state) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    long long storedFriendships() const {
        sqlite3* db = nullptr;
        long long rows = -1;
        const std::string file = (folder / "social.sqlite3").string();
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM friendships", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
        return rows;
    }

    // Ann on one process and Bob on another, made friends (null clients when that failed).
    struct FriendsApart {
        std::unique_ptr<ServerProcess> one, two;
        std::unique_ptr<WsClient> ann, bob;
    };
    FriendsApart friendsApart();

    std::unique_ptr<RedisProcess> redis;
};

// `a` (on one process) asks, `b` (on another) accepts once its process has
// heard the request; both hear friendAdded.
bool befriendAcross(WsClient& a, const std::string& aId, WsClient& b, const std::string& bId) {
    if (!subscribed(a) || !subscribed(b)) return false;
    a.send(RequestFriend{bId});
    if (!settled(a)) return false;
    bool added = false;
    for (int attempt = 0; attempt < 40 && !added; ++attempt) {
        b.send(AnswerFriendRequest{aId, true});
        for (;;) {
            const auto answer = b.next();
            if (!answer) return false;
            if (std::holds_alternative<FriendAdded>(*answer)) {
                added = true;
                break;
            }
            if (const auto* failed = std::get_if<SocialFailed>(&*answer)) {
                if (failed->code != kNoSuchRequest) return false;
                std::this_thread::sleep_for(50ms);  // its process has not heard the request yet
                break;
            }
        }
    }
    if (!added) return false;
    const auto toA = a.waitFor<FriendAdded>();
    return toA && toA->peer.userId == bId;
}

SocialScaleTest::FriendsApart SocialScaleTest::friendsApart() {
    FriendsApart f{process(), process(), nullptr, nullptr};
    f.ann = socialClient(f.one->port(), "u-ann", "Ann");
    f.bob = socialClient(f.two->port(), "u-bob", "Bob");
    if (!befriendAcross(*f.ann, "u-ann", *f.bob, "u-bob")) f.ann.reset(), f.bob.reset();
    return f;
}

// The error a hello claiming `userId` with `secret` (empty: none) gets, if any.
std::optional<Error> helloRefusal(std::uint16_t port, const std::string& userId, const std::string& secret) {
    WsClient c;
    c.connect(port);
    Hello hello{kProtocolVersion, userId, "Thief", "1", {}};
    if (!secret.empty()) hello.secret = secret;
    c.send(hello);
    return c.waitFor<Error>();
}

constexpr const char* kThiefSecret = "a-secret-of-the-thief-0123456789";

// The status of `friendId` that `c` hears next, skipping other frames.
std::optional<int> nextStatusOf(WsClient& c, const std::string& friendId, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto status = c.waitFor<FriendStatus>(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (status && status->userId == friendId) return status->status;
    }
    return std::nullopt;
}

TEST_F(SocialScaleTest, FriendsOnTwoProcessesBefriendMessageInviteAndSeeEachOther) {
    auto [one, two, ann, bob] = friendsApart();
    ASSERT_TRUE(ann && bob);
    EXPECT_EQ(storedFriendships(), 1);  // by the process that took the answer, once

    // Presence: a status set on one process reaches the friend on the other.
    ann->send(SetStatus{kStatusOnline});
    EXPECT_EQ(nextStatusOf(*bob, "u-ann", 3s), kStatusOnline);
    const auto list = settled(*bob);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->friends.size(), 1u);
    EXPECT_EQ(list->friends[0].status, kStatusOnline);
    EXPECT_EQ(list->friends[0].nickName, "Ann");

    // A private message and an invitation, stamped with their sender.
    for (const std::string text : {"hello from the other process", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456"}) {
        ann->send(SendPrivateMessage{"u-bob", text});
        const auto heard = bob->waitFor<PrivateMessage>();
        ASSERT_TRUE(heard) << text;
        EXPECT_EQ(heard->fromUserId, "u-ann");
        EXPECT_EQ(heard->text, text);
    }
    bob->send(SendPrivateMessage{"u-ann", "and back"});
    const auto back = ann->waitFor<PrivateMessage>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fromUserId, "u-bob");

    // Only friends: a stranger on the first process cannot reach bob.
    auto eve = socialClient(one->port(), "u-eve", "Eve");
    ASSERT_TRUE(subscribed(*eve));
    eve->send(SendPrivateMessage{"u-bob", "hi"});
    const auto refused = refusal(*eve);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kNotAFriend);
}

TEST_F(SocialScaleTest, AUserOfAStoppedProcessGoesOfflineForFriendsElsewhere) {
    auto [one, two, ann, bob] = friendsApart();
    ASSERT_TRUE(ann && bob);
    ann->send(SetStatus{kStatusOnline});
    ASSERT_EQ(nextStatusOf(*bob, "u-ann", 3s), kStatusOnline);

    // Killed: nothing is said, its silence lets ann go within the renew time.
    ::kill(one->pid(), SIGKILL);
    EXPECT_EQ(nextStatusOf(*bob, "u-ann", 12s), kStatusOffline);
    bob->send(SendPrivateMessage{"u-ann", "still there?"});
    const auto refused = refusal(*bob);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kUserOffline);

    // Back on the other process, she is online to him again.
    auto annAgain = socialClient(two->port(), "u-ann", "Ann");
    ASSERT_TRUE(subscribed(*annAgain));
    annAgain->send(SetStatus{kStatusOnline});
    EXPECT_EQ(nextStatusOf(*bob, "u-ann", 3s), kStatusOnline);
}

TEST_F(SocialScaleTest, EveryProcessShowsTheSameLeaderboard) {
    auto one = process({"--score-flush-ms", "50"});
    auto two = process({"--score-flush-ms", "50"});
    const struct {
        const ServerProcess* server;
        const char* id;
        const char* nick;
        std::int32_t score;
    } players[] = {{one.get(), "u-ann", "Ann", 500}, {two.get(), "u-bob", "Bob", 900}, {two.get(), "u-cy", "Cy", 500}};
    for (const auto& p : players) {
        auto c = socialClient(p.server->port(), p.id, p.nick);
        c->send(ReportScore{p.score});
        ASSERT_TRUE(settled(*c));
    }
    const auto boardOn = [](const ServerProcess& server, const std::string& id) -> std::optional<Leaderboard> {
        for (int look = 0; look < 40; ++look) {
            auto c = socialClient(server.port(), id, "Cy");
            c->send(ShowLeaderboard{});
            auto board = c->waitFor<Leaderboard>();
            if (board && board->top.size() == 3) return board;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    };
    const auto fromOne = boardOn(*one, "u-cy");
    const auto fromTwo = boardOn(*two, "u-cy");
    ASSERT_TRUE(fromOne && fromTwo);
    const std::vector<std::tuple<int, std::string, std::int32_t>> expected = {
        {1, "Bob", 900}, {2, "Ann", 500}, {2, "Cy", 500}};
    for (const Leaderboard* board : {&*fromOne, &*fromTwo}) {
        std::vector<std::tuple<int, std::string, std::int32_t>> seen;
        for (const LeaderboardEntry& e : board->top) seen.emplace_back(e.rank, e.nickName, e.score);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(board->ownRank, 2);
        EXPECT_EQ(board->ownScore, 500);
    }
}

TEST_F(SocialScaleTest, AnIdBoundOnOneProcessWantsItsSecretOnEveryOther) {
    auto one = process();
    auto two = process();
    auto ann = socialClient(one->port(), "u-ann", "Ann");
    for (const std::string secret : {kThiefSecret, ""}) {
        const auto refused = helloRefusal(two->port(), "u-ann", secret);
        ASSERT_TRUE(refused) << secret;
        EXPECT_EQ(refused->code, kIdentityRefused);
    }
    // Her own secret is proven on the other process too.
    auto annElsewhere = socialClient(two->port(), "u-ann", "Ann");
    EXPECT_TRUE(settled(*annElsewhere));
}

// With Redis gone, a process cannot tell whether an id it has not seen is
// bound elsewhere: it refuses the hello rather than let a stranger pass for
// its player, and lets it in once Redis is back.
TEST_F(SocialScaleTest, WithRedisGoneAnIdAProcessHasNotSeenIsRefusedUntilItIsBack) {
    auto one = process();
    auto two = process();
    auto ann = socialClient(one->port(), "u-ann", "Ann");
    ASSERT_TRUE(settled(*ann));
    redis->stop();
    ASSERT_TRUE(redisSays(*two, "down")) << "the process never saw Redis go";
    for (const std::string secret : {kThiefSecret, ""}) {
        const auto refused = helloRefusal(two->port(), "u-ann", secret);
        ASSERT_TRUE(refused) << "a hello for an unchecked id was let in, secret '" << secret << "'";
        EXPECT_EQ(refused->code, kIdentityRefused);
        EXPECT_NE(refused->message.find("cannot be checked"), std::string::npos) << refused->message;
    }
    // The process that holds her binding still checks it itself.
    auto annAgain = socialClient(one->port(), "u-ann", "Ann");
    EXPECT_TRUE(settled(*annAgain));

    redis->start();
    ASSERT_TRUE(reachesRedis(*two));
    auto annElsewhere = socialClient(two->port(), "u-ann", "Ann");
    EXPECT_TRUE(settled(*annElsewhere));
}

TEST_F(SocialScaleTest, AfterRedisRestartsEmptyFriendsMeetAgainAndBindingsStillHold) {
    auto [one, two, ann, bob] = friendsApart();
    ASSERT_TRUE(ann && bob);

    redis->stop();
    redis->start();  // without persistence: everything it held is gone
    for (const ServerProcess* p : {one.get(), two.get()}) ASSERT_TRUE(reachesRedis(*p));
    // Each status differs from the last, so each is announced; the first
    // may still meet a process that has not resubscribed.
    std::optional<int> heard;
    for (int status = 2; status < 8 && !heard; ++status) {
        ann->send(SetStatus{status});
        heard = nextStatusOf(*bob, "u-ann", 1s);
    }
    EXPECT_TRUE(heard);
    ann->send(SendPrivateMessage{"u-bob", "back again"});
    const auto message = bob->waitFor<PrivateMessage>();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "back again");

    // A process that never saw ann learns her binding from what the others offered Redis again.
    auto three = process();
    const auto refused = helloRefusal(three->port(), "u-ann", kThiefSecret);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kIdentityRefused);
}

}  // namespace
}  // namespace parvanta::testing
