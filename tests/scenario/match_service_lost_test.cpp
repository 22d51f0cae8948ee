// The service going away while a match is played: an online match is
// abandoned for the menu, which says why and reconnects with growing waits
// until the service is back; a match against the computer plays in the
// local room and does not notice at all.
#include "app/login_splash_scene.h"
#include "app/match_start.h"
#include "app/menu_scene.h"
#include "online/connection_lost_controller.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
namespace menu = names::menu;

bool inMatch(OnlineAppDevice& phone) { return phone.scene() == names::kGameScene; }

// Taps the local seat's die, or else the first of its pawns that takes the
// tap, as a player would, one tap a frame; steps time when there is nothing
// to tap.
bool playToResults(OnlineAppDevice& phone) {
    Engine& engine = phone.engine();
    for (int steps = 0; steps < 200000; ++steps) {
        if (phone.shown(names::kGameFinishWindow)) return true;
        bool tapped = false;
        if (Element* die = phone.find(names::dice(0))) tapped = die->click();
        for (int i = 0; i < 4 && !tapped; ++i)
            if (Element* pawn = phone.find(names::pawn(0, i))) tapped = pawn->click();
        const double next = engine.nextEventIn();
        phone.device.tick(tapped || next == kNever ? appdev::kFrame : std::clamp(next, appdev::kFrame, 0.5));
    }
    return false;
}

TEST(MatchServiceLost, AnOnlineMatchEndsInTheMenuWhichSaysWhyAndReconnects) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300));
    ASSERT_TRUE(phone.runUntil([&] { return inMatch(phone); }, 15));
    phone.run(1);
    const std::uint64_t watchdog = phone.find(names::kConnectionWatchdog)->id();
    const std::uint64_t session = phone.find(names::kOnlineSession)->id();
    const int attemptsBefore = phone.service->connectAttempts;

    phone.service->down = true;
    phone.service->drops();
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kMenuScene; }, 1)) << "not the start-up screen";
    phone.run(5);
    EXPECT_TRUE(phone.shown(names::kConnectionLostCanvas));
    EXPECT_EQ(phone.find(names::kConnectionLostCanvas)->text, ConnectionLostController::kMatchLostText);
    EXPECT_TRUE(phone.shown(names::kReconnectingWindow));
    EXPECT_NE(phone.find(names::kReconnectingWindow)->text.find("cannot be reached"), std::string::npos);
    EXPECT_EQ(phone.find(menu::kNoInternet)->text, "Game server unreachable");
    const int attempts = phone.service->connectAttempts - attemptsBefore;
    EXPECT_GE(attempts, 2) << "the menu keeps trying";
    EXPECT_LE(attempts, 5) << "with growing waits: at once, then after 0.5-1, 1-2, 2-4 s";

    // What was left of the match is gone; the long-lived objects are the same.
    const NextTable& nextTable = phone.nextTable();
    EXPECT_FALSE(nextTable.gameSceneStarted);
    EXPECT_FALSE(nextTable.roomOwner);
    for (const std::string& id : nextTable.opponentsIDs) EXPECT_TRUE(id.empty());
    EXPECT_FALSE(phone.service->inRoom());
    EXPECT_EQ(phone.find(names::kConnectionWatchdog)->id(), watchdog);
    EXPECT_EQ(phone.find(names::kOnlineSession)->id(), session);

    ASSERT_TRUE(phone.find(names::kConnectionLostOkButton)->click());
    EXPECT_FALSE(phone.shown(names::kConnectionLostCanvas));
    EXPECT_TRUE(phone.shown(menu::kOfflineButton)) << "the menu is the player's again";

    phone.service->down = false;
    ASSERT_TRUE(phone.runUntil([&] { return !phone.shown(names::kReconnectingWindow); }, 40));
    phone.frame();
    EXPECT_FALSE(phone.shown(menu::kNoInternet));
    EXPECT_TRUE(startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300)) << "online play is back";
}

TEST(MatchServiceLost, AMatchAgainstTheComputerPlaysInTheLocalRoomWhateverTheService) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    const std::size_t requestsBefore = phone.service->requests.size();
    ASSERT_TRUE(startOfflineMatch(MyGameMode::Quick, 2, 300));
    EXPECT_TRUE(phone.service->offlineMode()) << "the room is on this device";
    ASSERT_TRUE(phone.runUntil([&] { return inMatch(phone); }, 15));
    EXPECT_EQ(phone.service->requests.size(), requestsBefore) << "the service was asked for no room";

    phone.service->down = true;
    phone.service->drops();
    ASSERT_TRUE(playToResults(phone));
    EXPECT_TRUE(inMatch(phone)) << "the match went on to its end";
    EXPECT_FALSE(phone.shown(names::kConnectionLostCanvas));
    EXPECT_FALSE(phone.shown(names::kReconnectingWindow));

    // Back in the menu the connection is made again: a dead server is told,
    // a live one is simply reached, with nothing to tell meanwhile.
    ASSERT_TRUE(phone.find(names::kFinishLeaveButton)->click());
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kMenuScene; }, 1));
    ASSERT_TRUE(phone.runUntil([&] { return phone.shown(menu::kNoInternet); }, 5));
    EXPECT_FALSE(phone.service->offlineMode());
    EXPECT_EQ(phone.find(menu::kNoInternet)->text, "Game server unreachable");
    phone.service->down = false;
    ASSERT_TRUE(phone.runUntil([&] { return !phone.shown(menu::kNoInternet); }, 40));

    ASSERT_TRUE(startOfflineMatch(MyGameMode::Quick, 2, 300));
    ASSERT_TRUE(phone.runUntil([&] { return inMatch(phone); }, 15));
    ASSERT_TRUE(playToResults(phone));
    ASSERT_TRUE(phone.find(names::kFinishLeaveButton)->click());
    bool told = false;
    ASSERT_TRUE(phone.runUntil([&] {
        told = told || phone.shown(names::kReconnectingWindow) || phone.shown(menu::kNoInternet);
        return phone.scene() == names::kMenuScene && !phone.service->offlineMode() && phone.service->isConnected();
    }, 5));
    phone.run(1);
    told = told || phone.shown(names::kReconnectingWindow) || phone.shown(menu::kNoInternet);
    EXPECT_FALSE(told) << "a live server is reached again without a word";
}

}  // namespace
}  // namespace parvanta
