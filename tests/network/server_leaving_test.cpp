// How soon a room hears that a member's connection ended, over real
// sockets: a clean close at once, a member gone silent at the idle bound.
#include <gtest/gtest.h>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;
using Clock = std::chrono::steady_clock;

// Ana and Bo in one room of two; Bo says hello as `boHello` does.
struct RoomOfTwo {
    std::unique_ptr<WsClient> ana;
    std::unique_ptr<WsClient> bo = std::make_unique<WsClient>();

    RoomOfTwo(std::uint16_t port, Hello boHello) : ana(greetedClient(port, "u-ana", "Ana")) {
        bo->connect(port);
        bo->send(boHello);
        EXPECT_TRUE(bo->waitFor<Welcome>());
        seatTogether("LEAVE", 2, {ana.get(), bo.get()});
    }
};

Hello helloOf(const std::string& userId, const std::string& nick, int keepAliveMs = 0) {
    Hello hello{kProtocolVersion, userId, nick, "1", {}};
    hello.keepAliveMs = keepAliveMs;
    return hello;
}

// Bo sends its close frame and reads no more (busy, or gone before the
// server's answer came): the room must not wait for the handshake to end,
// and the handshake does not hold the socket past its own bound.
TEST(ServerLeaving, ACleanCloseIsToldToTheRoomAtOnceAndTheHandshakeIsBounded) {
    ServerProcess server;
    RoomOfTwo room(server.port(), helloOf("u-bo", "Bo"));
    room.bo->close();
    const auto left = room.ana->waitFor<PlayerLeft>(2s);
    ASSERT_TRUE(left) << "the room heard nothing of Bo's close";
    EXPECT_EQ(left->player.nickName, "Bo");
    // The closing handshake's bound (5 s), not Bo, ends the connection.
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_connections", [](long long open) { return open == 1; }, 8s));
}

// Bo goes silent without a close (its app frozen, its network gone): the
// server pings at half the idle bound and releases the seat at the bound,
// neither sooner nor much later.
TEST(ServerLeaving, ASilentMemberIsReleasedAtTheIdleBound) {
    constexpr auto bound = 2000ms;
    ServerProcess server({"--idle-timeout-ms", std::to_string(bound.count())});
    RoomOfTwo room(server.port(), helloOf("u-bo", "Bo"));
    const auto silentSince = Clock::now();
    const auto left = room.ana->waitFor<PlayerLeft>(bound + 3s);
    const auto after = Clock::now() - silentSince;
    ASSERT_TRUE(left) << "Bo kept the seat past the idle bound";
    EXPECT_EQ(left->player.nickName, "Bo");
    EXPECT_GE(after, bound - 100ms) << "released before the bound";
}

// Both members send nothing but read, so each answers the server's pings
// (the client's stream pongs as it reads): that is a connection alive, and
// neither seat is released however long the silence lasts.
TEST(ServerLeaving, AMemberThatOnlyAnswersPingsKeepsItsSeat) {
    constexpr auto bound = 2000ms;
    ServerProcess server({"--idle-timeout-ms", std::to_string(bound.count())});
    RoomOfTwo room(server.port(), helloOf("u-bo", "Bo"));
    const auto until = Clock::now() + 2 * bound;
    while (Clock::now() < until) {
        for (WsClient* c : {room.ana.get(), room.bo.get()}) {
            const std::optional<ServerMessage> m = c->next(100ms);
            ASSERT_FALSE(m && std::holds_alternative<PlayerLeft>(*m)) << "a member answering pings lost its seat";
        }
    }
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_connections", [](long long open) { return open == 2; }, 1s));
}

}  // namespace
}  // namespace parvanta::testing
