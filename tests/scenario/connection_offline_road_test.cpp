// From the menu of a device without network to the match scene against the
// computer, in virtual time.
#include <regex>

#include "app/match_start.h"
#include "app/menu_scene.h"
#include "wire/match_codes.h"
#include "player/static_game_variables.h"
#include "online/online_links.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::kFrame;
namespace lobby = names::lobby;

// An empty id counts as a free seat. Only the first `bots` entries are looked at, so a caller that
// also needs the later seats to stay empty has to check them itself, as the first test does.
bool botsSeated(const NextTable& nextTable, int bots) {
    for (int i = 0; i < bots; ++i)
        if (nextTable.opponentsIDs[i].empty()) return false;
    return true;
}

TEST(OfflineRoad, MenuToMatchAgainstTheComputer) {
    // The device is built inside the loop, so no table size inherits a room, timers or event
    // counts from the one before.
    for (const int seats : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(seats) + " seats");
        AppDevice phone;
        ASSERT_TRUE(phone.reachMenu());
        ASSERT_TRUE(phone.realtime->offlineMode());
        NextTable& nextTable = phone.nextTable();
        OnlineSession& connection = phone.connection();
        const int bots = seats - 1;

        ASSERT_TRUE(startOfflineMatch(MyGameMode::Master, seats, 500));
        EXPECT_TRUE(nextTable.offLineActive);
        // There is no type of its own for three seats: they play as FourPlayer, and
        // requiredPlayers alone tells 3 from 4.
        EXPECT_EQ(nextTable.type, seats == 2 ? MyGameType::TwoPlayer : MyGameType::FourPlayer);
        EXPECT_EQ(nextTable.requiredPlayers, seats);
        EXPECT_EQ(nextTable.payoutCoins, 500);
        EXPECT_TRUE(phone.shown(lobby::kCanvas));
        EXPECT_EQ(phone.find(lobby::kClientLoadingText)->text, "Computer is getting ready...");
        // The first progress bar is left out of the check. Two seats mean one bot, so bars 1 and 2
        // are both hidden; three seats show bar 1, and four show both.
        for (int i = 1; i < 3; ++i) EXPECT_EQ(phone.shown(lobby::oppoProgressBar(i)), i < bots) << i;

        // The room exists on this device only, and the bot timer is zero.
        phone.frame();
        // Read right after the frame that makes the room, because the fill delay below is measured
        // from this moment.
        const double joinedAt = phone.engine().now();
        const RoomState* room = phone.realtime->currentRoom();
        ASSERT_NE(room, nullptr);
        // The property joins mode, table type and fee without separators. Three and four seats
        // therefore give the same text here, "MasterFourPlayer500".
        EXPECT_EQ(std::get<std::string>(*room->property("m")),
                  "Master" + std::string(seats == 2 ? "TwoPlayer" : "FourPlayer") + "500");
        EXPECT_TRUE(connection.matchmaker().createdRoom());
        EXPECT_TRUE(nextTable.roomOwner);
        EXPECT_FALSE(connection.isInvoking("StartGameWithBots"));
        EXPECT_TRUE(connection.isInvoking("AddBots"));
        EXPECT_FALSE(room->isOpen);
        EXPECT_EQ(nextTable.botDiceValues.size(), 100u);

        // The master waits 3 s before the fill; then every computer player at once.
        ASSERT_TRUE(phone.runUntil([&] { return botsSeated(nextTable, bots); }, 5));
        const double seatedAt = phone.engine().now();
        // The 1e-9 absorbs rounding in the summed frame times. The upper bound allows two frames,
        // since virtual time moves in steps and the fill can be noticed that much late.
        EXPECT_GE(seatedAt - joinedAt, Matchmaker::kBotFillDelay - 1e-9);
        EXPECT_LE(seatedAt - joinedAt, Matchmaker::kBotFillDelay + 2 * kFrame);
        const Picture computer = StaticGameVariablesController::find()->computerAvatar;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Seats past the last bot must stay free: with three seats bots is 2, so index 2 takes
            // this branch and skips the bot checks.
            if (i >= bots) {
                EXPECT_TRUE(nextTable.opponentsIDs[i].empty());
                continue;
            }
            EXPECT_EQ(nextTable.opponentsIDs[i], "_BOT" + std::to_string(i));
            // A guest name ends in a six-digit number without a leading zero, so 100000 to 999999.
            EXPECT_TRUE(std::regex_match(nextTable.opponentsNames[i], std::regex("Guest[1-9][0-9]{5}"))) << nextTable.opponentsNames[i];
            EXPECT_EQ(nextTable.opponentsAvatars[i], computer);
            EXPECT_TRUE(phone.shown(lobby::oppoAvatar(i)));
            EXPECT_EQ(phone.find(lobby::oppoAvatarImage(i))->image, computer);
        }
        EXPECT_EQ(nextTable.currentPlayersCount, seats);
        // The count runs on for the whole life of the device, so the 2 expected after the scene
        // change means exactly one more event.
        EXPECT_EQ(phone.realtime->eventsRaised(), 1) << "StartWithBots";
        EXPECT_FALSE(phone.shown(lobby::kClientObj));
        EXPECT_TRUE(connection.isInvoking("startGameScene"));
        EXPECT_EQ(phone.scene(), names::kMenuScene);

        // 3 s after the table is full the match loads, once.
        ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 5));
        const double startedAt = phone.engine().now();
        EXPECT_GE(startedAt - seatedAt, Matchmaker::kStartDelay - 1e-9);
        EXPECT_LE(startedAt - seatedAt, Matchmaker::kStartDelay + 2 * kFrame);
        EXPECT_EQ(phone.realtime->eventsRaised(), 2) << "StartWithBots and StartGame, to nobody";
        // Five more seconds are longer than the start delay, so a start timer left running would
        // show up as a second scene load.
        phone.run(5);
        EXPECT_EQ(phone.gameSceneLoads, 1);
        EXPECT_TRUE(nextTable.gameSceneStarted);
        EXPECT_EQ(phone.links().lobby, nullptr) << "the lobby went with the menu";
        // Checked after the match has loaded, so the pauses and dice values prepared in the lobby
        // are shown to have stayed in range across the scene change.
        for (float pause : nextTable.botDelays) EXPECT_TRUE(pause >= 2.0f && pause <= 2.5f);
        for (int value : nextTable.botDiceValues) EXPECT_TRUE(value >= 1 && value <= 6);
    }
}

// The simulator jumps straight to the next moment anything can happen; the
// road must never look idle while the service still holds callbacks.
TEST(OfflineRoad, ADeviceThatSkipsIdleFramesStillGetsThere) {
    AppDevice phone;
    Engine& engine = phone.engine();
    // Each jump ticks the device by exactly the time the engine reports until its next event. An
    // engine with nothing planned fails the wait, because time would then never move again; the
    // cap of 1000 ends a run of zero-length jumps that leads nowhere.
    auto jumpUntil = [&](const std::function<bool()>& done) {
        for (int jumps = 0; jumps < 1000 && !done(); ++jumps) {
            const double next = engine.nextEventIn();
            if (next == kNever) return false;
            phone.device.tick(next);
        }
        return done();
    };
    ASSERT_TRUE(jumpUntil([&] { return phone.scene() == names::kMenuScene; }));
    // Ticks of length zero finish work that is already due without moving the clock. Ten are
    // allowed, since one piece of work may make another due; after that the menu must have nothing
    // planned.
    for (int settle = 0; settle < 10 && engine.nextEventIn() == 0; ++settle) phone.device.tick(0);
    ASSERT_EQ(engine.nextEventIn(), kNever) << "the menu is idle before the player starts";
    ASSERT_TRUE(startOfflineMatch(MyGameMode::Quick, 4, 300));
    ASSERT_TRUE(jumpUntil([&] { return phone.scene() == names::kGameScene; }));
    EXPECT_EQ(phone.gameSceneLoads, 1);
}

TEST(OfflineRoad, StartIsRefusedWhenItCannotGoAhead) {
    AppDevice phone;
    // A single frame leaves the device short of the menu, which the first refusal depends on.
    phone.frame();
    EXPECT_FALSE(startOfflineMatch(MyGameMode::Classic, 2, 300)) << "not in the menu yet";
    ASSERT_TRUE(phone.reachMenu());
    NextTable& nextTable = phone.nextTable();
    Element& noCoins = phone.engine().create("NoCoinsDialog");
    // The dialog starts hidden, so finding it active later proves that the refusal opened it.
    noCoins.setActive(false);
    OnlineLinks::current().noCoinsDialog = &noCoins;
    // Taking the balance from the record keeps both sides of the limit exact whatever a new player
    // starts with: coins + 1 is refused, coins is accepted.
    const int coins = LocalPlayer::current().record.getCoins();

    phone.device.log().clear();
    EXPECT_FALSE(startOfflineMatch(MyGameMode::Classic, 2, coins + 1));
    EXPECT_TRUE(noCoins.activeSelf());
    EXPECT_TRUE(phone.device.log().contains("coins do not cover"));
    // One and five lie just outside the two to four seats that the first test starts. Their fee of
    // 300 is the one other tests here start with, so the seat count is what differs.
    EXPECT_FALSE(startOfflineMatch(MyGameMode::Classic, 1, 300));
    EXPECT_FALSE(startOfflineMatch(MyGameMode::Classic, 5, 300));
    EXPECT_FALSE(nextTable.offLineActive) << "a refused start changes nothing";
    EXPECT_FALSE(phone.realtime->inRoom());

    EXPECT_TRUE(startOfflineMatch(MyGameMode::Classic, 2, coins)) << "exactly the balance is enough";
    EXPECT_FALSE(startOfflineMatch(MyGameMode::Classic, 2, coins)) << "one search at a time";
}

TEST(OfflineRoad, LeavingTheLobbyEndsTheSearch) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(startOfflineMatch(MyGameMode::Classic, 4, 300));
    // One second is well inside the 3 s fill delay, so the player leaves while the bot timer is
    // still running.
    phone.run(1);
    ASSERT_TRUE(phone.find(lobby::kBackButton)->click());
    // Fill and start delay together take about 6 s. Running 10 s gives a timer that outlived the
    // lobby the time to seat bots or load the match, which the checks below would catch.
    phone.run(10);
    EXPECT_EQ(phone.scene(), names::kMenuScene);
    EXPECT_EQ(phone.gameSceneLoads, 0);
    EXPECT_FALSE(phone.shown(lobby::kCanvas));
    EXPECT_FALSE(phone.connection().matchmaker().createdRoom());
    for (const auto& id : phone.nextTable().opponentsIDs) EXPECT_TRUE(id.empty());
    EXPECT_TRUE(startOfflineMatch(MyGameMode::Classic, 2, 300)) << "and a new one can begin";
}

}  // namespace
}  // namespace parvanta
