// Private rooms cannot be found by guessing names: joins by name that find
// nothing are counted for the caller's whole network (an IPv4 /24 here, from
// several loopback addresses), so reconnecting does not start afresh, and
// past a few misses the network waits longer and longer while every other
// network joins as before. Real server, real sockets.
#include <gtest/gtest.h>

#include <thread>

#include "join_guesses.h"
#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// The answer to one `join` of `name` from a fresh connection leaving from `source`.
ServerMessage joinFrom(const std::string& source, std::uint16_t port, const std::string& name) {
    auto c = greetedClientFrom(source, port, "", "Guesser");
    c->send(JoinRoom{name});
    std::optional<ServerMessage> answer = c->next();
    if (!answer) throw std::runtime_error("no answer to join " + name);
    EXPECT_FALSE(c->closedWithin(100ms)) << "a refused guess closed the connection";
    return *answer;
}

short failedCode(const ServerMessage& answer) {
    const auto* failed = std::get_if<OpFailed>(&answer);
    return failed ? failed->code : 0;
}

TEST(JoinGuessRules, FairPlayNeverWaitsAndAGuesserWaitsUpToTheBound) {
    using namespace std::chrono;
    server::JoinGuesses guesses(server::JoinGuessLimits{2, 30s, 1s, 8s, 2});
    auto now = steady_clock::time_point{} + 1h;
    // A miss every half minute drains as fast as it fills.
    for (int i = 0; i < 20; ++i, now += 30s) {
        guesses.miss("10.0.0.1", now);
        EXPECT_EQ(guesses.waitFor("10.0.0.2", now), 0ms) << i;
    }
    // A burst: two free, then 1, 2, 4, 8, 8 seconds, for every address of the /24.
    for (const milliseconds wait : {0ms, 0ms, 1000ms, 2000ms, 4000ms, 8000ms, 8000ms}) {
        guesses.miss("10.0.1.7", now);
        EXPECT_EQ(guesses.waitFor("10.0.1.200", now), wait);
    }
    EXPECT_EQ(guesses.waitFor("10.0.2.1", now), 0ms) << "another network";
    EXPECT_EQ(guesses.waitFor("::ffff:10.0.1.9", now), 8000ms) << "mapped IPv4 is IPv4";
    // Past the table's bound, the networks at rest make room; busy ones stay.
    guesses.miss("10.0.3.1", now);
    EXPECT_LE(guesses.networks(), 2u);
    EXPECT_EQ(guesses.waitFor("10.0.1.1", now), 8000ms);
}

TEST(ServerJoinGuesses, MissesCountForTheWholeNetworkAndTheWaitGrows) {
    ServerProcess server({"--join-misses-free", "3", "--join-miss-first-wait-ms", "1500", "--join-miss-forgive-ms",
                          "600000"});
    auto host = greetedClientFrom("127.0.2.1", server.port(), "u-host", "Host");
    RoomOptions hidden;
    hidden.maxPlayers = 4;
    hidden.isVisible = false;
    host->send(CreateRoom{"", hidden});
    const auto created = host->waitFor<Joined>();
    ASSERT_TRUE(created);
    const std::string secretRoom = created->room.name;

    // Four guesses, each on a new connection from another address of 127.0.1.0/24.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(failedCode(joinFrom("127.0.1." + std::to_string(i), server.port(), "GUESS" + std::to_string(i))),
                  kGameDoesNotExist)
            << "guess " << i;
    // The fourth was one too many: now even the right name waits.
    const ServerMessage held = joinFrom("127.0.1.9", server.port(), secretRoom);
    EXPECT_EQ(failedCode(held), kRateLimited);
    // Another network finds the room as ever.
    EXPECT_TRUE(std::holds_alternative<Joined>(joinFrom("127.0.3.1", server.port(), secretRoom)));

    // After the wait, one more miss, and the next wait is twice as long.
    std::this_thread::sleep_for(1600ms);
    EXPECT_EQ(failedCode(joinFrom("127.0.1.10", server.port(), "GUESS5")), kGameDoesNotExist);
    const ServerMessage longer = joinFrom("127.0.1.11", server.port(), secretRoom);
    ASSERT_EQ(failedCode(longer), kRateLimited);
    EXPECT_NE(std::get<OpFailed>(longer).message.find("wait 3 s"), std::string::npos) << std::get<OpFailed>(longer).message;

    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_join_misses_total", [](long long n) { return n == 5; }));
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_join_waits_total", [](long long n) { return n == 2; }));
}

// Players behind one network open private tables (a `create` of a name
// each) and their friends join them, as many as they like; a `create` that
// finds its name taken is what a guesser learns from, and counts.
TEST(ServerJoinGuesses, OpeningPrivateTablesNeverWaitsButATakenNameCounts) {
    ServerProcess server({"--join-misses-free", "3", "--join-miss-forgive-ms", "600000"});
    RoomOptions hidden;
    hidden.maxPlayers = 2;
    hidden.isVisible = false;
    std::vector<std::unique_ptr<WsClient>> hosts;
    for (int i = 1; i <= 8; ++i) {
        auto host = greetedClientFrom("127.0.4." + std::to_string(i), server.port(), "", "Host");
        const std::string code = std::to_string(100000 + i);
        host->send(CreateRoom{code, hidden});
        ASSERT_TRUE(host->waitFor<Joined>()) << "table " << i;
        EXPECT_TRUE(std::holds_alternative<Joined>(joinFrom("127.0.4." + std::to_string(100 + i), server.port(), code)))
            << "the friend of table " << i;
        hosts.push_back(std::move(host));
    }
    auto prober = greetedClientFrom("127.0.4.200", server.port(), "", "Prober");
    for (int i = 1; i <= 4; ++i) {
        prober->send(CreateRoom{std::to_string(100000 + i), hidden});
        const std::optional<ServerMessage> answer = prober->next();
        ASSERT_TRUE(answer);
        EXPECT_EQ(failedCode(*answer), kGameIdAlreadyExists) << "probe " << i;
    }
    EXPECT_EQ(failedCode(joinFrom("127.0.4.201", server.port(), "100005")), kRateLimited);
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_join_misses_total", [](long long n) { return n == 4; }));
}

}  // namespace
}  // namespace parvanta::testing
