// Finishing, prizes, departures and leaving, on real match scenes.
#include <gtest/gtest.h>

#include "player/scene_names.h"
#include "match/player_avatar_controller.h"
#include "rules/board_layout.h"
#include "support/match_fixture.h"

using namespace parvanta;
using parvanta::test::MatchFixture;
using parvanta::test::FixtureTable;

namespace {

// Positions along a path run from 0, so this is the final square, where a pawn counts as home; -1
// stands for the yard.
constexpr int kLast = kPathLength - 1;

// The table has one seat more than there are computers, and the local player takes the last index:
// table(1) puts "Me" at seat 1, table(3) at seat 3.
FixtureTable table(int computers, MyGameMode mode = MyGameMode::Classic) {
    FixtureTable setup;
    setup.mode = mode;
    setup.computerSeats = computers;
    setup.fee = 300;
    setup.firstSeat = computers;  // "Me" sorts after the computer seats
    return setup;
}

// Brings the seat's last needed pawn home on its own move.
void finishSeat(MatchFixture& f, int seat, int needed) {
    // With needed at 4, pawns 0 to 2 are put on the last square and pawn 3 one square before it.
    // With needed at 1 the loop places nothing and pawn 0 is the one to move.
    for (int i = 0; i < needed - 1; ++i) f.place(seat, i, kLast);
    f.place(seat, needed - 1, kLast - 1);
    // The finished count is set by hand to match the pawns just placed, so the coming move is the
    // one that completes the seat. The seat must also be made current before a move is awaited.
    f.edit([&](MatchState& s) {
        s.seats[static_cast<std::size_t>(seat)].finishedPawns = needed - 1;
        s.current = seat;
    });
    // A roll of 1 covers exactly the square left between kLast - 1 and kLast.
    f.awaitMove(1);
    if (seat == f.mySeat()) f.pawn(seat, needed - 1).makeMove();
    else f.pawn(seat, needed - 1).makeComputerMove();
    // Time for the pawn to walk and for the standings to react; callers check the outcome right
    // after this returns.
    f.run(2.0);
}

PlayerAvatarController& panel(MatchFixture& f, int seat) { return *f.seat(seat).avatarObject->get<PlayerAvatarController>(); }

}  // namespace

TEST(Standings, LocalWinAtATwoSeatTablePaysAndOpensTheResults) {
    MatchFixture f(table(1));
    finishSeat(f, f.mySeat(), 4);
    EXPECT_TRUE(f.gui().standings().resultsShown());
    // Both seats are listed although one brought its pawns home: when a single seat is left, it is
    // placed as well.
    ASSERT_EQ(f.gui().standings().finished().size(), 2u);
    EXPECT_EQ(f.gui().standings().finished()[0]->id, "Me");
    EXPECT_TRUE(panel(f, f.mySeat()).Crown->activeSelf());
    EXPECT_EQ(f.device().engine().media().count(MediaKind::PlaySound, "win"), 1u);
    // Two fees of 300 make the prize of 600, so the balance ends at 10300.
    EXPECT_EQ(f.localPlayer().record.getCoins(), 10000 - 300 + 600);
    EXPECT_EQ(f.localPlayer().record.getTwoPlayerWins(), 1);
    EXPECT_EQ(f.localPlayer().record.getTotalEarnings(), 600);
}

// Balances and statistics are 32-bit numbers in the record: a change past
// the range is held at the limit, never stored as a number that reads back
// as 0 or wraps to the other sign.
TEST(Standings, FeePrizeAndStatisticsStopAtThe32BitLimits) {
    // The minimum is written as a subtraction because 2147483648 on its own does not fit an int,
    // and the minus sign would be applied only afterwards.
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    // Each row holds the record before the fee, the values put in before the prize, then what is
    // expected after each step. In the first, 2147483400 + 600 would pass the top, so coins stay
    // at kMax; in the last, kMin + 100 - 300 would pass the bottom, so the fee leaves kMin.
    const struct {
        const char* what;
        int coinsAtStart, gamesPlayed;
        int coinsBeforePrize, earningsBefore, winsBefore;
        int coinsAfterFee, gamesAfter, coinsAfter, earningsAfter, winsAfter;
    } cases[] = {
        {"a prize past the top", 10000, 0, 2147483400, 0, 0, 9700, 1, kMax, 600, 1},
        {"earnings past the top", 10000, 0, 100, 2147483400, 0, 9700, 1, 700, kMax, 1},
        {"everything at the top", 10000, kMax, kMax, kMax, kMax, 9700, kMax, kMax, kMax, kMax},
        {"a fee past the bottom", kMin + 100, 0, 0, 0, 0, kMin, 1, 600, 600, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTable setup = table(1);
        setup.coins = c.coinsAtStart;
        setup.gamesPlayed = c.gamesPlayed;
        MatchFixture f(setup);
        MyPlayerData& record = f.localPlayer().record;
        // The fixture has already started the match, so the fee is taken and the game counted by
        // now.
        EXPECT_EQ(record.getCoins(), c.coinsAfterFee);
        EXPECT_EQ(record.getPlayedGamesCount(), c.gamesAfter);
        // Rewriting the record between fee and prize lets a row test either limit on its own: the
        // last one goes from kMin to 0 here and then ends at 600.
        ASSERT_TRUE(record.updateUserData({{"Coins", std::to_string(c.coinsBeforePrize)},
                                                 {"TotalEarnings", std::to_string(c.earningsBefore)},
                                                 {"TwoPlayerWins", std::to_string(c.winsBefore)}}));
        finishSeat(f, f.mySeat(), 4);
        EXPECT_EQ(record.getCoins(), c.coinsAfter);
        EXPECT_EQ(record.getTotalEarnings(), c.earningsAfter);
        EXPECT_EQ(record.getTwoPlayerWins(), c.winsAfter);
    }
}

TEST(Standings, ComputerWinPlacesTheLocalPlayerSecondWithoutPrize) {
    FixtureTable setup = table(1);
    // Overrides the helper's choice so that the computer seat begins.
    setup.firstSeat = 0;
    MatchFixture f(setup);
    finishSeat(f, 0, 4);
    EXPECT_TRUE(f.gui().standings().resultsShown());
    ASSERT_EQ(f.gui().standings().finished().size(), 2u);
    EXPECT_EQ(f.gui().standings().finished()[1]->id, "Me");
    EXPECT_EQ(f.localPlayer().record.getCoins(), 10000 - 300);
    EXPECT_EQ(f.localPlayer().record.getTwoPlayerWins(), 0);
}

TEST(Standings, QuickPlacesASeatWithItsFirstPawnHome) {
    MatchFixture f(table(1, MyGameMode::Quick));
    // finishSeat does not touch this flag, so it has to be set before the pawn makes its last step
    // home.
    f.edit([&](MatchState& s) { s.seats[static_cast<std::size_t>(f.mySeat())].canEnterHome = true; });
    finishSeat(f, f.mySeat(), 1);
    EXPECT_TRUE(f.gui().standings().resultsShown());
    EXPECT_EQ(f.gui().standings().finished()[0]->id, "Me");
}

TEST(Standings, AnEarlyFinisherWatchesAndLeavingShowsTheResultsFirst) {
    MatchFixture f(table(3));
    // Three seats are still playing after this, so the results stay closed, but the first prize is
    // paid at once: 750, two and a half times the fee of 300.
    finishSeat(f, f.mySeat(), 4);
    EXPECT_FALSE(f.gui().standings().resultsShown());
    EXPECT_TRUE(f.gui().standings().tipButton->activeSelf());
    EXPECT_EQ(f.gui().standings().playing(), 3);
    EXPECT_EQ(f.localPlayer().record.getCoins(), 10000 - 300 + 750);
    EXPECT_EQ(f.localPlayer().record.getFourPlayerWins(), 1);
    Engine& engine = f.device().engine();
    ASSERT_TRUE(engine.find(names::kLeaveButton)->click());
    ASSERT_TRUE(engine.find(names::kLeaveConfirmButton)->click());
    EXPECT_TRUE(f.gui().standings().resultsShown()) << "a placed player sees the results instead of leaving";
    // A zero-length tick carries out a pending scene change without moving time, as the same call
    // after the finish button shows. Still being in the match here means that no change was
    // requested.
    engine.tick(0);
    EXPECT_EQ(engine.activeScene(), names::kGameScene) << "he is still in the match scene";
    ASSERT_TRUE(engine.find(names::kFinishLeaveButton)->click());
    engine.tick(0);
    EXPECT_EQ(engine.activeScene(), names::kMenuScene);
}

TEST(Standings, DeparturesSendPawnsHomeAndTheLastOneLeftWins) {
    MatchFixture f(table(3));
    // Puts a pawn of seat 1 out on the board, so that its departure has something to send back to
    // the yard.
    f.place(1, 0, 10);
    const int seatsBefore = f.gui().standings().playing();
    for (int seat = 0; seat < 3; ++seat) {
        RealtimePlayer gone;
        // A departing player is matched to a seat by nickname, which here equals the seat's id.
        gone.nickName = f.seat(seat).id;
        f.gui().onPlayerLeftRoom(gone);
        // The repeated call must not lower the count again. From four seats it goes to 3 and 2,
        // then straight to 0, because the last one left is placed in the same step.
        f.gui().onPlayerLeftRoom(gone);  // inactive first, then gone for good
        // The last departure leaves only the local player, who is then placed.
        EXPECT_EQ(f.gui().standings().playing(), seat < 2 ? seatsBefore - seat - 1 : 0) << "seat " << seat;
    }
    f.run(1.0);
    EXPECT_EQ(f.pawn(1, 0).currentPosition, -1);
    EXPECT_TRUE(f.gui().standings().resultsShown());
    ASSERT_FALSE(f.gui().standings().finished().empty());
    EXPECT_EQ(f.gui().standings().finished()[0]->id, "Me");
    // Being the last one left pays the full first prize of a four-seat table, the same 750 as
    // winning by play.
    EXPECT_EQ(f.localPlayer().record.getCoins(), 10000 - 300 + 750);
}
