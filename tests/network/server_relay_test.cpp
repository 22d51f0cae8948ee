// A burst through the relay: the frames a connection is handed within one
// write round leave in one gathered write, next to its own answers and
// Beast's control frames, and must still arrive whole and in order, on one
// worker (rooms and connections on the same thread) as on several (frames
// handed across threads).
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

INSTANTIATE_TEST_SUITE_P(Workers, RelayBurst, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

}  // namespace
}  // namespace parvanta::testing
