// What one client may ask of the rooms: joins within a budget, random joins
// that find the oldest fitting room among many, lifetimes and room counts
// the server bounds, and refusals that count as strikes. Real server, real
// sockets.
#include <gtest/gtest.h>

#include <thread>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

RoomOptions roomFor(int mode, int emptyRoomTtlMs = 0) {
    RoomOptions o;
    o.maxPlayers = 4;
    o.emptyRoomTtlMs = emptyRoomTtlMs;
    o.customProperties = {{"m", mode}};
    return o;
}

TEST(ServerRoomLimits, RandomJoinsFindTheOldestFittingRoomAndCountInTheJoinBudget) {
    ServerProcess server({"--room-strands", "4"});
    // Rooms of three modes, on every strand, each held by its creator.
    std::vector<std::unique_ptr<WsClient>> hosts;
    std::vector<std::string> modeTwoRooms;
    for (int i = 0; i < 24; ++i) {
        hosts.push_back(greetedClient(server.port(), "host" + std::to_string(i), "H" + std::to_string(i)));
        hosts.back()->send(CreateRoom{"", roomFor(i % 3)});
        const auto joined = hosts.back()->waitFor<Joined>();
        ASSERT_TRUE(joined);
        if (i % 3 == 2) modeTwoRooms.push_back(joined->room.name);
    }

    auto guest = greetedClient(server.port(), "guest", "Guest");
    for (std::size_t i = 0; i < 5; ++i) {
        guest->send(JoinRandom{{{"m", 2}}, 4});
        const auto joined = guest->waitFor<Joined>();
        ASSERT_TRUE(joined) << "join " << i;
        EXPECT_EQ(joined->room.name, modeTwoRooms[0]) << "the oldest waiting room fills first";
        guest->send(LeaveRoom{false});
        ASSERT_TRUE(guest->waitFor<LeftRoom>());
    }
    guest->send(JoinRandom{{{"m", 2}}, 4});
    const auto refused = guest->waitFor<OpFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kRateLimited);
    guest->send(JoinRoom{modeTwoRooms[1]});  // by name shares the same budget
    const auto again = guest->waitFor<OpFailed>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, kRateLimited);
}

TEST(ServerRoomLimits, LifetimesAreCutToTheServersBound) {
    ServerProcess server({"--max-empty-room-ttl-ms", "300", "--max-player-ttl-ms", "300"});
    auto ana = greetedClient(server.port(), "ua", "Ana");
    RoomOptions forever = roomFor(1, 0x7fffffff);
    forever.playerTtlMs = 0x7fffffff;
    ana->send(CreateRoom{"HALL", forever});
    ASSERT_TRUE(ana->waitFor<Joined>());
    ana->send(LeaveRoom{true});  // an inactive seat asked to last for ever
    ASSERT_TRUE(ana->waitFor<LeftRoom>());
    // Gone within the bound, not in 24 days: its name is free again.
    std::optional<OpFailed> taken;
    for (int attempt = 0; attempt < 50; ++attempt) {
        ana->send(CreateRoom{"HALL", roomFor(1)});
        const auto answer = ana->next();
        ASSERT_TRUE(answer);
        if (std::holds_alternative<Joined>(*answer)) return;
        ASSERT_TRUE(std::holds_alternative<OpFailed>(*answer));
        EXPECT_EQ(std::get<OpFailed>(*answer).code, kGameIdAlreadyExists);
        std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "the room outlived its bound by seconds";
}

TEST(ServerRoomLimits, RoomCapsPerConnectionAndAddressHold) {
    ServerProcess server({"--max-rooms-per-connection", "2", "--max-rooms-per-address", "3"});
    auto ana = greetedClient(server.port(), "ua", "Ana");
    auto bo = greetedClient(server.port(), "ub", "Bo");
    EXPECT_FALSE(createAndLeave(*ana, "A1", roomFor(1, 60'000)));
    EXPECT_FALSE(createAndLeave(*ana, "A2", roomFor(1, 60'000)));
    const auto third = createAndLeave(*ana, "A3", roomFor(1, 60'000));  // rooms left empty still count while they wait
    ASSERT_TRUE(third);
    EXPECT_EQ(third->code, kOperationInvalid);
    EXPECT_FALSE(createAndLeave(*bo, "B1", roomFor(1, 60'000)));
    const auto overAddress = createAndLeave(*bo, "B2", roomFor(1, 60'000));
    ASSERT_TRUE(overAddress);
    EXPECT_NE(overAddress->message.find("address"), std::string::npos) << overAddress->message;
    // Others may still join the rooms there are.
    bo->send(JoinRoom{"A1"});
    EXPECT_TRUE(bo->waitFor<Joined>());
}

TEST(ServerRoomLimits, RequestsOnlyAMisbehavingClientMakesAreStrikes) {
    ServerProcess server;
    auto pest = greetedClient(server.port(), "up", "Pest");
    auto fair = greetedClient(server.port(), "uf", "Fair");
    for (int i = 0; i < 5; ++i) pest->send(SetRoom{std::nullopt, std::nullopt, {{"x", i}}});  // in no room
    EXPECT_TRUE(pest->closedWithin(3s));
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_refused_frames_total{reason=\"refused_request\"}",
                                  [](long long strikes) { return strikes == 5; }));
    // Ordinary outcomes are answers, not strikes.
    for (int i = 0; i < 5; ++i) {
        fair->send(JoinRandom{{{"m", 9}}, 4});
        const auto failed = fair->waitFor<OpFailed>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, kNoRandomMatchFound);
    }
    EXPECT_FALSE(fair->closedWithin(300ms));
}

}  // namespace
}  // namespace parvanta::testing
