// From the menu to the match scene online (a match that loses the service:
// match_service_lost_test.cpp).
#include "app/match_start.h"
#include "app/menu_scene.h"
#include "wire/match_codes.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
using appdev::ScriptedRealtimeClient;

// Counts over everything the service has recorded since the device was made, not since the last
// call. RoomEventCode values have to go through code() first, while kRoomCreatorHello is passed as
// it is.
int raisedCount(const ScriptedRealtimeClient& service, std::uint8_t code) {
    return static_cast<int>(std::count_if(service.raised.begin(), service.raised.end(),
                                          [code](const auto& r) { return r.code == code; }));
}

TEST(OnlineMatchStart, ARandomTableCreatedHereGreetsTheRoomAtTheMatchStart) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(startOnlineMatch(MyGameMode::Master, MyGameType::TwoPlayer, 500));
    EXPECT_FALSE(startOnlineMatch(MyGameMode::Master, MyGameType::TwoPlayer, 501)) << "not a fee of the list";
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 15));
    const auto& requests = phone.service->requests;
    // An assertion rather than an expectation, because the lines below index the first two
    // requests. Their order is the rule under test: look for a random table first, create one only
    // after that.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].op, "joinRandom");
    EXPECT_EQ(std::get<std::string>(requests[0].expected.at("m")), "MasterTwoPlayer500");
    EXPECT_EQ(requests[1].op, "create");
    EXPECT_EQ(requests[1].options.maxPlayers, 2);
    EXPECT_EQ(raisedCount(*phone.service, code(RoomEventCode::StartGame)), 1);
    EXPECT_EQ(raisedCount(*phone.service, kRoomCreatorHello), 0) << "the match scene has not started yet";
    phone.run(0.5);
    ASSERT_EQ(raisedCount(*phone.service, kRoomCreatorHello), 1);
    // The assertion above has already found one greeting, so the search cannot end at end() and
    // the iterator can be dereferenced.
    const auto hello = std::find_if(phone.service->raised.begin(), phone.service->raised.end(),
                                    [](const auto& r) { return r.code == kRoomCreatorHello; });
    // The greeting goes out unreliably and carries no data; its code is the whole message.
    EXPECT_FALSE(hello->reliable);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(hello->payload));
}

TEST(OnlineMatchStart, ARoomRequestRefusedWhileTheServiceIsBusyIsAskedAgain) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.service->busy = true;  // the room of the last match is still being left
    // The start is accepted even though the service is busy. The room request is held back, which
    // is why the list is still empty half a second later.
    ASSERT_TRUE(startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300));
    phone.run(0.5);
    EXPECT_TRUE(phone.service->requests.empty());
    phone.service->busy = false;
    phone.run(0.5);
    ASSERT_FALSE(phone.service->requests.empty());
    EXPECT_EQ(phone.service->requests[0].op, "joinRandom");
}

TEST(OnlineMatchStart, AGuestOfAPrivateRoomSendsNoGreeting) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    // The room is put on the service before the join, with actor 1 as its master, so this device
    // enters as a guest and does not become the owner.
    RoomState room;
    room.name = "305718";
    room.maxPlayers = 4;
    room.masterActor = 1;
    // The guest passes no fee when joining. The 300 stored here under "pc" is what must arrive in
    // payoutCoins at the end of the test.
    room.properties = {{"pc", std::int32_t{300}}};
    room.players.push_back(ScriptedRealtimeClient::remotePlayer(1, "Guest111111"));
    phone.service->serviceRooms[room.name] = room;
    ASSERT_TRUE(joinPrivateTable("305718"));
    phone.run(1);
    ASSERT_TRUE(phone.service->inRoom());
    // Stands for the host's start signal; the guest loads the match on receiving it.
    phone.service->receive(code(RoomEventCode::BeginPrivateGame));
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 2));
    // The same half second in which the creator's greeting appears in the first test, so a count
    // of zero afterwards means something.
    phone.run(0.5);
    EXPECT_FALSE(phone.nextTable().roomOwner);
    EXPECT_EQ(raisedCount(*phone.service, kRoomCreatorHello), 0);
    EXPECT_EQ(phone.nextTable().payoutCoins, 300);
}

}  // namespace
}  // namespace parvanta
