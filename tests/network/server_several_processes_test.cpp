// Three parvanta-server processes on one real redis-server, over real
// sockets: a room lives on one process, and a client asking another one
// for it is told where it is (kRoomElsewhere) and follows, as the protocol
// says (docs/protocol.md). What a stopped process or a stopped Redis
// leaves behind is seen the same way, from outside.
#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "network/support/redis_process.h"
#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

constexpr int kRenewMs = 200;  // entries of a stopped process are gone 600 ms after its last renewal

std::uint16_t portOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1)));
}

// One process of the three: its port chosen before it starts, since the
// address other processes send clients to names it.
std::unique_ptr<ServerProcess> startProcess(const RedisProcess& redis, const std::string& processId = {},
                                            int renewMs = kRenewMs) {
    const std::uint16_t port = freeLoopbackPort();
    std::vector<std::string> args = {"--port", std::to_string(port), "--redis", redis.url(), "--public-url",
                                     "ws://127.0.0.1:" + std::to_string(port) + "/ws", "--directory-renew-ms",
                                     std::to_string(renewMs), "--joins-per-window", "1000", "--join-misses-free", "1000"};
    if (!processId.empty()) args.insert(args.end(), {"--process-id", processId});
    return std::make_unique<ServerProcess>(args);
}

bool redisSaysWithin(std::uint16_t port, const std::string& state, std::chrono::milliseconds timeout = 8s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const HttpResult health = httpGet(port, "/healthz");
        if (health.body.find("redis: " + state) != std::string::npos) return health.status == 200;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class SeveralProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = RedisProcess::redisMissing()) GTEST_SKIP() << *missing;
        redis_.emplace();
        for (auto& process : processes_) process = startProcess(*redis_);
        for (auto& process : processes_) ASSERT_TRUE(redisSaysWithin(process->port(), "up"));
    }

    ServerProcess& a() { return *processes_[0]; }
    ServerProcess& b() { return *processes_[1]; }
    ServerProcess& c() { return *processes_[2]; }

    // Asks `via` for the room by name until the directory has heard of it
    // (a room is written there just after its creator is seated).
    static std::optional<wire::OpFailed> joinByName(WsClient& via, const std::string& room, short until) {
        std::optional<wire::OpFailed> failed;
        for (int attempt = 0; attempt < 100; ++attempt) {
            via.send(wire::JoinRoom{room});
            const auto answer = via.next();
            if (!answer) return std::nullopt;
            if (std::get_if<wire::Joined>(&*answer)) return std::nullopt;
            failed = std::get<wire::OpFailed>(*answer);
            if (failed->code == until) return failed;
            std::this_thread::sleep_for(20ms);
        }
        return failed;
    }

    // Follows a kRoomElsewhere answer as a client should: a new connection
    // to the named process, hello first, then the room by name.
    static std::unique_ptr<WsClient> follow(const wire::OpFailed& elsewhere, const std::string& user) {
        EXPECT_EQ(elsewhere.code, wire::kRoomElsewhere) << elsewhere.message;
        auto moved = greetedClient(portOf(elsewhere.server), user, user);
        moved->send(wire::JoinRoom{elsewhere.room});
        const auto joined = moved->waitFor<wire::Joined>();
        EXPECT_TRUE(joined) << "not seated in " << elsewhere.room << " at " << elsewhere.server;
        if (joined) {
            EXPECT_EQ(joined->room.name, elsewhere.room);
        }
        return moved;
    }

    std::optional<RedisProcess> redis_;
    std::array<std::unique_ptr<ServerProcess>, 3> processes_;
};

TEST_F(SeveralProcessesTest, PrivateRoomOnOneProcessIsJoinedThroughAnotherAndItsNameIsTakenEverywhere) {
    auto host = greetedClient(a().port(), "u-host", "Host");
    host->send(wire::CreateRoom{"FRIENDS", RoomOptions{}});
    ASSERT_TRUE(host->waitFor<wire::Joined>());

    auto guest = greetedClient(b().port(), "u-guest", "Guest");
    const auto elsewhere = joinByName(*guest, "FRIENDS", wire::kRoomElsewhere);
    ASSERT_TRUE(elsewhere && elsewhere->code == wire::kRoomElsewhere);
    EXPECT_EQ(elsewhere->room, "FRIENDS");
    EXPECT_EQ(elsewhere->server, a().url());
    const auto moved = follow(*elsewhere, "u-guest");
    EXPECT_TRUE(host->waitFor<wire::PlayerEntered>()) << "the host sees the guest who came through B";

    auto other = greetedClient(c().port(), "u-other", "Other");
    other->send(wire::CreateRoom{"FRIENDS", RoomOptions{}});
    const auto taken = other->waitFor<wire::OpFailed>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, wire::kGameIdAlreadyExists);
    other->send(wire::JoinOrCreate{"FRIENDS", RoomOptions{}});
    const auto joinOrCreate = other->waitFor<wire::OpFailed>();
    ASSERT_TRUE(joinOrCreate);
    EXPECT_EQ(joinOrCreate->code, wire::kRoomElsewhere) << "joinOrCreate joins: where the room is";

    // A name the rooms refuse is refused as from one process, and written nowhere.
    other->send(wire::CreateRoom{"BAD\x01NAME", RoomOptions{}});
    const auto refused = other->waitFor<wire::OpFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, wire::kOperationInvalid);
    EXPECT_EQ(redis_->keys("parvanta:room:*"), "parvanta:room:FRIENDS\n");
}

TEST_F(SeveralProcessesTest, RandomJoinsFromEveryProcessMeetInOneRoom) {
    RoomOptions options;
    options.maxPlayers = 3;
    options.customProperties["kind"] = std::string("classic");
    auto first = greetedClient(a().port(), "u-1", "One");
    first->send(wire::CreateRoom{"", options});
    const auto created = first->waitFor<wire::Joined>();
    ASSERT_TRUE(created);
    const std::string room = created->room.name;

    std::vector<std::unique_ptr<WsClient>> seated;
    int index = 2;
    for (ServerProcess* process : {&b(), &c()}) {
        const std::string user = "u-" + std::to_string(index++);
        auto client = greetedClient(process->port(), user, user);
        std::optional<wire::OpFailed> answer;
        for (int attempt = 0; attempt < 100 && !(answer && answer->code == wire::kRoomElsewhere); ++attempt) {
            client->send(wire::JoinRandom{{{"kind", std::string("classic")}}, 3});
            answer = client->waitFor<wire::OpFailed>();
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->room, room);
        seated.push_back(follow(*answer, user));
    }
    auto picky = greetedClient(b().port(), "u-picky", "Picky");
    picky->send(wire::JoinRandom{{{"kind", std::string("rush")}}, 3});
    const auto none = picky->waitFor<wire::OpFailed>();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->code, wire::kNoRandomMatchFound) << "no process holds a room of that kind";
}

TEST_F(SeveralProcessesTest, KilledProcessDropsOutOfTheDirectoryAndItsNextRunCleansAtOnce) {
    auto host = greetedClient(a().port(), "u-host", "Host");
    host->send(wire::CreateRoom{"DOOMED", RoomOptions{}});
    ASSERT_TRUE(host->waitFor<wire::Joined>());
    auto guest = greetedClient(b().port(), "u-guest", "Guest");
    ASSERT_EQ(joinByName(*guest, "DOOMED", wire::kRoomElsewhere)->code, wire::kRoomElsewhere);

    kill(a().pid(), SIGKILL);  // no goodbye: only the lifetime of its entries ends them
    a().stop();
    const auto gone = joinByName(*guest, "DOOMED", wire::kGameDoesNotExist);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, wire::kGameDoesNotExist);

    // A process that comes back with its id removes what its last run left,
    // long before that expires.
    auto lasting = startProcess(*redis_, "lasting", 60'000);
    ASSERT_TRUE(redisSaysWithin(lasting->port(), "up"));
    auto keeper = greetedClient(lasting->port(), "u-keeper", "Keeper");
    keeper->send(wire::CreateRoom{"KEPT", RoomOptions{}});
    ASSERT_TRUE(keeper->waitFor<wire::Joined>());
    ASSERT_EQ(joinByName(*guest, "KEPT", wire::kRoomElsewhere)->code, wire::kRoomElsewhere);
    kill(lasting->pid(), SIGKILL);
    lasting->stop();
    auto again = startProcess(*redis_, "lasting", 60'000);
    const auto cleaned = joinByName(*guest, "KEPT", wire::kGameDoesNotExist);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->code, wire::kGameDoesNotExist);

    // Stopped gracefully, it takes its rooms out itself.
    auto leaver = greetedClient(again->port(), "u-leaver", "Leaver");
    leaver->send(wire::CreateRoom{"BYE", RoomOptions{}});
    ASSERT_TRUE(leaver->waitFor<wire::Joined>());
    ASSERT_EQ(joinByName(*guest, "BYE", wire::kRoomElsewhere)->code, wire::kRoomElsewhere);
    again->stop();
    guest->send(wire::JoinRoom{"BYE"});
    const auto said = guest->waitFor<wire::OpFailed>();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->code, wire::kGameDoesNotExist);
}

TEST_F(SeveralProcessesTest, WithoutRedisEachProcessKeepsServingAndWritesItsRoomsAgainWhenRedisIsBack) {
    // Greeted before Redis goes: a hello for an id then is refused, as no
    // process can check it (tests/network/social_scale_processes_test.cpp).
    auto host = greetedClient(a().port(), "u-host", "Host");
    auto guest = greetedClient(b().port(), "u-guest", "Guest");
    redis_->stop();
    for (auto& process : processes_) EXPECT_TRUE(redisSaysWithin(process->port(), "down")) << "and still 200";

    host->send(wire::CreateRoom{"OFFLINE", RoomOptions{}});
    ASSERT_TRUE(host->waitFor<wire::Joined>()) << "creating needs no directory";
    guest->send(wire::JoinRoom{"OFFLINE"});
    const auto unknown = guest->waitFor<wire::OpFailed>();
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->code, wire::kGameDoesNotExist) << "B cannot know of A's room without the directory";

    redis_->start();
    for (auto& process : processes_) EXPECT_TRUE(redisSaysWithin(process->port(), "up"));
    const auto found = joinByName(*guest, "OFFLINE", wire::kRoomElsewhere);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, wire::kRoomElsewhere) << "A wrote its room again";
    follow(*found, "u-guest");

    // One line per change of state, however many attempts were refused between.
    const std::string log = readFile(a().logPath());
    EXPECT_EQ(occurrences(log, "event=redis_down"), 1u) << log;
    EXPECT_EQ(occurrences(log, "event=redis_up"), 2u) << log;
}

}  // namespace
}  // namespace parvanta::testing
