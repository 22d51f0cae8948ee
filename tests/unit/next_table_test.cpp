// The table being formed as the match is given it: the MatchSetup it makes
// and the MatchRoom it is while the match runs.
#include <gtest/gtest.h>

#include "online/next_table.h"
#include "platform/device.h"
#include "platform/offline_realtime.h"
#include "player/local_identity.h"

namespace parvanta {
namespace {

// An empty name makes matchSetup fall back to the realtime client's nick name for the first seat.
struct NamedIdentity final : LocalIdentity {
    std::string name;
    int roomsLeft = 0;
    std::string matchNickName() const override { return name; }
    void leftMatchRoom() override { ++roomsLeft; }
};

// Keeps seat order, so one comparison checks who is seated, in which order, and that no empty slot
// became a seat.
std::vector<std::string> seatIds(const MatchSetup& setup) {
    std::vector<std::string> ids;
    for (const SeatSetup& seat : setup.seats) ids.push_back(seat.id);
    return ids;
}

TEST(NextTable, MatchSetupSeatsTheLocalPlayerFirstAndTheFilledSlotsInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        std::string identityName;  // "" : the service's nick name is the seat id
        std::vector<std::string> seats;
    };
    // An empty id marks a free slot. Normally slot i becomes seat i + 1, but in the gap row slot 0
    // is free, so slot 1 becomes seat 1 and slot 2 becomes seat 2.
    const Case cases[] = {
        {"two seats", {"Guest222222", "", ""}, "Guest111111", {"Guest111111", "Guest222222"}},
        {"a gap is skipped", {"", "_BOT1", "Guest333333"}, "Guest111111", {"Guest111111", "_BOT1", "Guest333333"}},
        {"full table", {"_BOT0", "_BOT1", "_BOT2"}, "Guest111111", {"Guest111111", "_BOT0", "_BOT1", "_BOT2"}},
        {"no identity name", {"_BOT0", "", ""}, "", {"ServiceNick", "_BOT0"}},
    };
    Device device;
    Device::Scope scope(device);
    OfflineRealtimeClient client;
    client.setNickName("ServiceNick");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextTable table;
        LocalPlayer me;
        NamedIdentity identity;
        identity.name = c.identityName;
        // The player holds a plain pointer, so the identity has to live until matchSetup has read
        // its name.
        me.identity = &identity;
        me.shownName = "Me";
        me.avatar = "avatar-me";
        table.opponentsIDs = c.slots;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            // Free slots get a text too, so slot 0 of the gap row holds "name-". A setup that took
            // names by seat number instead of by slot would show it.
            table.opponentsNames[i] = "name-" + c.slots[i];
            table.opponentsAvatars[i] = "avatar-" + c.slots[i];
        }
        const MatchSetup setup = table.matchSetup(me, &client);
        EXPECT_EQ(seatIds(setup), c.seats);
        EXPECT_EQ(setup.seats.front().name, "Me");
        EXPECT_EQ(setup.seats.front().avatar, "avatar-me");
        for (std::size_t s = 1; s < setup.seats.size(); ++s) {
            // Id, name and avatar must come from the same slot: seat 1 of the gap row has to be
            // "name-_BOT1".
            EXPECT_EQ(setup.seats[s].name, "name-" + setup.seats[s].id);
            EXPECT_EQ(setup.seats[s].avatar, "avatar-" + setup.seats[s].id);
        }
    }
}

TEST(NextTable, MatchSetupCarriesTheChoicesTheRoomAndTheOfflineKinds) {
    struct Case {
        const char* what;
        bool clientOffline, againstComputer, menuOffline;
        bool offline, timeoutEndsTurn;
    };
    // The match is offline if the client is, or if the table plays against the computer. The turn
    // timeout is a separate matter: it stops ending turns only in the last row, where offlineMode
    // is set, so being offline does not switch it off by itself.
    const Case cases[] = {
        {"online", false, false, false, false, true},
        {"against the computer", false, true, false, true, true},
        {"service in offline mode", true, false, false, true, true},
        {"the menu's offline mode", true, true, true, true, false},
    };
    Device device;
    Device::Scope scope(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client and a new table for each row keep one row's flags out of the next.
        OfflineRealtimeClient client;
        client.setOfflineMode(c.clientOffline);
        NextTable table;
        table.mode = MyGameMode::Quick;
        table.type = MyGameType::FourPlayer;
        // The numbers 750, 3 and 2 all differ, so fields that were swapped on the way into the
        // setup would show. On the other side payoutCoins is called fee and firstPlayerInGame is
        // called firstSeat.
        table.payoutCoins = 750;
        table.requiredPlayers = 3;
        table.masterModeKnown = true;
        table.roomOwner = true;
        table.firstPlayerInGame = 2;
        table.botDiceValues = {6, 1};
        table.botDelays = {2.0f, 2.5f};
        table.playerTime = 12.0f;
        table.offLineActive = c.againstComputer;
        table.offlineMode = c.menuOffline;
        const MatchSetup setup = table.matchSetup(LocalPlayer(), &client);
        EXPECT_EQ(setup.mode, MyGameMode::Quick);
        EXPECT_EQ(setup.type, MyGameType::FourPlayer);
        EXPECT_EQ(setup.fee, 750);
        EXPECT_EQ(setup.requiredPlayers, 3);
        EXPECT_TRUE(setup.modeKnown);
        EXPECT_TRUE(setup.roomOwner);
        EXPECT_EQ(setup.firstSeat, 2);
        EXPECT_EQ(setup.computerScript.dice, (std::vector<int>{6, 1}));
        EXPECT_EQ(setup.computerScript.delays, (std::vector<float>{2.0f, 2.5f}));
        EXPECT_EQ(setup.turnSeconds, 12.0f);
        EXPECT_EQ(setup.offline, c.offline);
        EXPECT_EQ(setup.timeoutEndsTurn, c.timeoutEndsTurn);
    }
    // Without a client only the table's own choice makes the match offline.
    NextTable table;
    // A null client is a valid argument, and a fresh table is online by default.
    EXPECT_FALSE(table.matchSetup(LocalPlayer(), nullptr).offline);
    table.offLineActive = true;
    EXPECT_TRUE(table.matchSetup(LocalPlayer(), nullptr).offline);
}

// A match left is the end of its table: the next match starts afresh.
TEST(NextTable, LeavingTheMatchClearsTheTableForTheNextOne) {
    Device device;
    Device::Scope scope(device);
    NextTable table;
    // The same object seen through its base: what the match reports through room changes the
    // table, and matchLeft() resets fields that MatchRoom's user does not touch directly.
    MatchRoom& room = table;
    // Two computer seats report ready first, so the count of 1 at the end has to come from the
    // reset.
    room.computerSeatReady();
    room.computerSeatReady();
    table.roomOwner = true;
    table.opponentsIDs = {"_BOT0", "Guest222222", ""};
    table.gameSceneStarted = true;
    room.matchLeft();
    EXPECT_FALSE(table.roomOwner);
    EXPECT_FALSE(table.gameSceneStarted);
    EXPECT_EQ(room.readySeats(), 1) << "only the local seat";
    // An empty id is what matchSetup skips, so a leftover one would seat an old opponent in the
    // next match.
    for (const std::string& id : table.opponentsIDs) EXPECT_TRUE(id.empty()) << id;
}

}  // namespace
}  // namespace parvanta
