/*
 * Feeds room events straight into the online session and checks what each does on the way to a
 * match. ReadyToPlay sets the mode and counts a seat, StartWithBots closes the room and schedules
 * the bots, and the start messages load the match scene. Codes that belong to the match itself
 * must change nothing here.
 */
#include "match/match_room.h"
#include "wire/match_codes.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;

// The parameter hides the function of the same name, hence the qualified call. Actor 2 as the
// default stands for another device's message.
RealtimeEvent event(RoomEventCode code, EventPayload payload = {}, int senderActor = 2) {
    return RealtimeEvent{parvanta::code(code), std::move(payload), senderActor, "sender"};
}

// The running match as the session sees it: the seats whose home locks a
// late ReadyToPlay shows.
struct SeatsWithLocks final : HomeLocks {
    // These pointers are borrowed; the engine that created the elements keeps them.
    std::vector<Element*> locks;
    void lockHomes() override {
        for (Element* lock : locks) lock->setActive(true);
    }
};

TEST(ConnectionEvents, ReadyToPlayTakesTheMastersModeAndCountsEverySeat) {
    struct Case {
        EventPayload payload;
        MyGameMode before, after;
        bool locksShown;
        int counted;
    };
    // Numbers 0, 1 and 2 set Classic, Master and Quick, while 10 and -1 leave the mode as it was.
    // A number counts one seat and shows the locks when the resulting mode is not Classic; a
    // payload of another type does neither.
    const Case cases[] = {
        {std::int32_t{10}, MyGameMode::Classic, MyGameMode::Classic, false, 1},  // a non-master seat
        {std::int32_t{10}, MyGameMode::Quick, MyGameMode::Quick, true, 1},
        {std::int32_t{1}, MyGameMode::Classic, MyGameMode::Master, true, 1},
        {std::int32_t{2}, MyGameMode::Classic, MyGameMode::Quick, true, 1},
        {std::int32_t{0}, MyGameMode::Master, MyGameMode::Classic, false, 1},
        {std::int32_t{-1}, MyGameMode::Classic, MyGameMode::Classic, false, 1},
        {std::string("1"), MyGameMode::Master, MyGameMode::Master, false, 0},  // malformed: ignored
        {std::monostate{}, MyGameMode::Classic, MyGameMode::Classic, false, 0},
    };
    AppDevice phone;
    phone.frame();
    NextTable& nextTable = phone.nextTable();
    SeatsWithLocks match;
    for (const char* id : {"Guest111111", "_BOT0"}) match.locks.push_back(&phone.engine().create(std::string("HomeLock") + id));
    phone.nextTable().follow(&match);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.after)) + " counted " + std::to_string(c.counted));
        // Locks are hidden again for each row, or one shown earlier would pass for a new one.
        for (Element* lock : match.locks) lock->setActive(false);
        nextTable.mode = c.before;
        nextTable.readyPlayersCount = 1;

        phone.connection().onEvent(event(RoomEventCode::ReadyToPlay, c.payload));

        EXPECT_EQ(nextTable.mode, c.after);
        EXPECT_EQ(nextTable.readyPlayersCount, 1 + c.counted);
        for (Element* lock : match.locks) EXPECT_EQ(lock->activeSelf(), c.locksShown);
    }
    // The table must let go of the match here, as the local object is destroyed before the phone.
    phone.nextTable().follow(nullptr);
}

TEST(ConnectionEvents, StartWithBotsFromThisDeviceIsIgnored) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.realtime->joinRandomRoom({}, 0);
    phone.frame();
    ASSERT_TRUE(phone.realtime->inRoom());
    OnlineSession& connection = phone.connection();

    // The sender is this device's own actor number, so the room stays open and no bots are
    // scheduled.
    connection.onEvent(event(RoomEventCode::StartWithBots, {}, phone.realtime->localActorNumber()));
    EXPECT_TRUE(phone.realtime->currentRoom()->isOpen);
    EXPECT_FALSE(connection.isInvoking("AddBots"));

    connection.onEvent(event(RoomEventCode::StartWithBots, {}, 2));
    EXPECT_FALSE(phone.realtime->currentRoom()->isOpen);
    EXPECT_FALSE(phone.realtime->currentRoom()->isVisible);
    EXPECT_TRUE(connection.isInvoking("AddBots"));
}

TEST(ConnectionEvents, StartMessagesLoadTheMatchOnce) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.connection().onEvent(event(RoomEventCode::StartGame));
    phone.connection().onEvent(event(RoomEventCode::StartGame));
    phone.frame();
    phone.connection().onEvent(event(RoomEventCode::BeginPrivateGame));
    // The direct call is a fourth request to load the scene; together they must still give one
    // load.
    phone.connection().matchmaker().loadGameScene();
    phone.run(0.5);
    EXPECT_EQ(phone.scene(), names::kGameScene);
    EXPECT_EQ(phone.gameSceneLoads, 1);
}

TEST(ConnectionEvents, CodesOfTheMatchSceneAreLeftAlone) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    const int ready = phone.nextTable().readyPlayersCount;
    // The payload 1 would choose Master mode and count a seat if one of these codes were taken for
    // ReadyToPlay, so the checks below would notice.
    for (const std::uint8_t other : {50, 51, 52, 172, 175, 178, 181, 198, 0, 255})
        phone.connection().onEvent(RealtimeEvent{other, std::int32_t{1}, 2, "x"});
    phone.run(0.2);
    EXPECT_EQ(phone.scene(), names::kMenuScene);
    EXPECT_EQ(phone.nextTable().readyPlayersCount, ready);
    EXPECT_EQ(phone.nextTable().mode, MyGameMode::Classic);
}

}  // namespace
}  // namespace parvanta
