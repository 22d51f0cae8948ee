// A burst through the relay: the frames a connection is handed within one
// write round leave in one gathered write, next to its own answers and
// Beast's control frames, and must still arrive whole and in order, on one
// worker as on several (connections accepted on one worker and moved to
// their room's when seated). A connection that moves while its room is
// busy misses nothing sent to it.
#include <gtest/gtest.h>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

constexpr int kEvents = 150;  // with the changes, under the 200 frames a second a client may send
constexpr int kChangeEvery = 50;  // a room change among the events, each over one WebSocket frame's 4096 bytes
constexpr int kPings = 5;

PropertyTable bigChange(int i) {
    return {{"a", std::string(3000, static_cast<char>('a' + i % 26))}, {"b", std::string(3000, 'b')}, {"i", i}};
}

struct Heard {
    std::vector<int> events;
    std::vector<int> changes;
    int pongs = 0;
};

// Reads until every event and change has come, and the pongs asked for.
Heard listen(WsClient& c, int pongs) {
    Heard heard;
    const int changes = kEvents / kChangeEvery;
    while (static_cast<int>(heard.events.size()) < kEvents || static_cast<int>(heard.changes.size()) < changes ||
           heard.pongs < pongs) {
        std::optional<ServerMessage> m = c.next(5s);
        if (!m) break;
        if (const auto* e = std::get_if<Event>(&*m)) {
            EXPECT_EQ(e->senderActor, 1);
            heard.events.push_back(std::get<std::int32_t>(e->payload));
        } else if (const auto* changed = std::get_if<RoomPropertiesChanged>(&*m)) {
            const int i = std::get<std::int32_t>(changed->properties.at("i"));
            EXPECT_EQ(changed->properties, bigChange(i));
            heard.changes.push_back(i);
        } else if (std::holds_alternative<Pong>(*m)) {
            ++heard.pongs;
        }
    }
    return heard;
}

class RelayBurst : public ::testing::TestWithParam<int> {};

TEST_P(RelayBurst, ArrivesWholeAndInOrderBesideTheReceiversOwnAnswers) {
    ServerProcess server({"--threads", std::to_string(GetParam())});
    auto ana = greetedClient(server.port(), "ua", "Ana");
    auto bo = greetedClient(server.port(), "ub", "Bo");
    auto cy = greetedClient(server.port(), "uc", "Cy");
    ASSERT_TRUE(seatTogether("HALL", 4, {ana.get(), bo.get(), cy.get()}));
    ASSERT_TRUE(bo->waitFor<PlayerEntered>());  // Cy, so nothing of the joins is left on the way

    std::vector<int> expectedChanges;
    for (int i = 0; i < kEvents; ++i) {
        ana->send(Raise{9, std::int32_t{i}, true});
        if (i % kChangeEvery == 0) {
            ana->send(SetRoom{std::nullopt, std::nullopt, bigChange(i)});
            expectedChanges.push_back(i);
        }
        if (i % (kEvents / kPings) == 0) bo->send(Ping{i});
    }
    std::vector<int> expectedEvents(kEvents);
    for (int i = 0; i < kEvents; ++i) expectedEvents[static_cast<std::size_t>(i)] = i;
    for (auto [c, pongs] : {std::pair{bo.get(), kPings}, std::pair{cy.get(), 0}}) {
        const Heard heard = listen(*c, pongs);
        EXPECT_EQ(heard.events, expectedEvents);
        EXPECT_EQ(heard.changes, expectedChanges);
        EXPECT_EQ(heard.pongs, pongs);
    }
}

// Bo joins while Ana raises without pause: whatever Bo hears of her events
// comes in order and without a gap up to her last, the ones that waited
// for him while he moved to the room's worker included.
TEST_P(RelayBurst, AConnectionMovingToItsRoomsWorkerMissesNothing) {
    ServerProcess server({"--threads", std::to_string(GetParam())});
    std::vector<std::unique_ptr<WsClient>> members;
    for (const char* nick : {"Ana", "Cy", "Di"}) members.push_back(greetedClient(server.port(), nick, nick));
    ASSERT_TRUE(seatTogether("MOVE", 8, {members[0].get(), members[1].get(), members[2].get()}));
    auto bo = greetedClient(server.port(), "Bo", "Bo");
    bo->send(JoinRoom{"MOVE"});
    for (int i = 0; i < kEvents; ++i) members[0]->send(Raise{9, std::int32_t{i}, true});
    ASSERT_TRUE(bo->waitFor<Joined>());
    std::vector<int> heard;
    while (heard.empty() || heard.back() < kEvents - 1) {
        const std::optional<Event> e = bo->waitFor<Event>();
        if (!e) break;
        heard.push_back(std::get<std::int32_t>(e->payload));
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), kEvents - 1);
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i], heard[i - 1] + 1) << "after " << heard[i - 1];
    if (GetParam() > 1) {
        // Four connections taken in turn by the workers: most were not on the room's.
        EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_connection_moves_total", [](long long n) { return n >= 2; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, RelayBurst, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

}  // namespace
}  // namespace parvanta::testing
