// Whole matches on one device against computer seats, the local seat tapped
// like a player would, from seating to the results window.
#include <gtest/gtest.h>

#include "player/scene_names.h"
#include "match/match_journal.h"
#include "match/player_avatar_controller.h"
#include "support/match_fixture.h"

using namespace parvanta;
using parvanta::test::MatchFixture;
using parvanta::test::FixtureTable;

namespace {

class Recorder : public MatchListener {
public:
    void matchEvent(const MatchEvent& event) override { events.push_back(event); }
    std::vector<MatchEvent> events;
};

// Taps the dice when it is armed and the first highlighted pawn when asked.
bool tapLikeAPlayer(MatchFixture& f) {
    Engine& engine = f.device().engine();
    if (Element* dice = engine.find(names::dice(0)); dice && dice->click()) return true;
    for (int i = 0; i < 4; ++i)
        if (Element* pawn = engine.find(names::pawn(0, i)); pawn && pawn->click()) return true;
    return false;
}

// Every pawn is in its yard or on exactly the square its position names.
void expectBoardConsistent(MatchFixture& f) {
    for (const auto& seat : f.gui().seats())
        for (const auto* pawn : seat->pawns) {
            if (pawn->walking()) continue;
            int seen = 0;
            for (const auto* square : pawn->path)
                for (const auto* there : square->pawns) seen += there == pawn;
            // A square shared by several paths appears once per path entry.
            if (pawn->currentPosition < 0) EXPECT_EQ(seen, 0);
            else EXPECT_GE(seen, 1);
        }
}

struct Outcome {
    bool finished;
    int place;
    int coins;
};

Outcome playToResults(MatchFixture& f) {
    Engine& engine = f.device().engine();
    for (int frames = 0; frames < 200000 && !f.gui().standings().resultsShown(); ++frames) {
        if (tapLikeAPlayer(f)) continue;
        const double next = engine.nextEventIn();
        engine.tick(next == kNever ? 0.5 : std::min(next, 0.5));
    }
    int place = 0;
    for (std::size_t i = 0; i < f.gui().standings().finished().size(); ++i)
        if (f.gui().standings().finished()[i]->id == "Me") place = static_cast<int>(i) + 1;
    return {f.gui().standings().resultsShown(), place, f.localPlayer().record.getCoins()};
}

}  // namespace

TEST(OfflineMatch, EveryModeAndTableSizePlaysToTheResults) {
    for (MyGameMode mode : {MyGameMode::Classic, MyGameMode::Master, MyGameMode::Quick})
        for (int computers = 1; computers <= 3; ++computers) {
            FixtureTable setup;
            setup.mode = mode;
            setup.computerSeats = computers;
            setup.fee = 500;
            setup.firstSeat = computers;  // the local player ("Me") sorts last
            for (int i = 0; i < 100; ++i) setup.botDice[i] = 1 + (i * 7 + computers) % 6;
            MatchFixture f(setup);
            const int afterFee = 10000 - 500;
            EXPECT_EQ(f.localPlayer().record.getCoins(), afterFee) << "the fee is charged when the match starts";
            const Outcome outcome = playToResults(f);
            ASSERT_TRUE(outcome.finished) << modeName(mode) << " with " << computers << " computer seats";
            ASSERT_GE(outcome.place, 1);
            const int seats = computers + 1;
            const int first = seats == 2 ? 1000 : seats == 3 ? 1000 : 1250;
            const int second = seats == 2 ? 0 : seats == 3 ? 500 : 750;
            const int prize = outcome.place == 1 ? first : outcome.place == 2 ? second : 0;
            EXPECT_EQ(outcome.coins, afterFee + prize) << modeName(mode) << " place " << outcome.place;
            expectBoardConsistent(f);
        }
}

TEST(OfflineMatch, ThirdSixInARowForfeitsTheTurn) {
    FixtureTable setup;
    setup.botDice = std::vector<int>(100, 6);
    setup.firstSeat = 0;  // the computer seat begins
    MatchFixture f(setup);
    Recorder recorder;
    f.device().state<MatchJournal>().addListener(&recorder);
    f.run(30);
    int rolls = 0, moves = 0;
    for (const auto& e : recorder.events) {
        if (e.kind == MatchEventKind::TurnPassed) break;
        rolls += e.kind == MatchEventKind::Roll;
        moves += e.kind == MatchEventKind::Move;
    }
    EXPECT_EQ(rolls, 3);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(f.gui().shownSeat(), 1) << "the turn passed to the local player";
    f.device().state<MatchJournal>().removeListener(&recorder);
}

TEST(OfflineMatch, LocalTurnTimesOutAndPasses) {
    FixtureTable setup;
    setup.firstSeat = 1;
    MatchFixture f(setup);
    EXPECT_EQ(f.gui().shownSeat(), 1);
    f.run(20.5);
    EXPECT_TRUE(f.device().log().contains("Timer call finish turn"));
    EXPECT_EQ(f.gui().shownSeat(), 0);
}

TEST(OfflineMatch, SeatingPutsTheLocalPlayerAtTheBottom) {
    struct Case {
        int computers;
        std::vector<int> hiddenSlots;
    };
    // "Me" sorts after every "_BOT", so with three seats the walk wraps at
    // once and the empty slot is the one after the local player.
    const Case cases[] = {{1, {1, 3}}, {2, {1}}, {3, {}}};
    for (const Case& c : cases) {
        FixtureTable setup;
        setup.computerSeats = c.computers;
        MatchFixture f(setup);
        EXPECT_EQ(f.seat(f.mySeat()).slot, 0);
        for (int s = 0; s < 4; ++s) {
            const bool hidden = std::find(c.hiddenSlots.begin(), c.hiddenSlots.end(), s) != c.hiddenSlots.end();
            EXPECT_EQ(f.device().engine().find(names::avatarPanel(s))->activeSelf(), !hidden) << c.computers << " slot " << s;
        }
        EXPECT_EQ(f.seat(f.mySeat()).name, "You");
        EXPECT_EQ(f.seat(0).name, "Computer1");
    }
}

TEST(RemoteMoves, WaitUntilThisDeviceHasPlayedUpToTheSender) {
    // Seats: "_BOT0" 0, "Me" 1, "Zed" 2 (another device). The computer seat
    // begins; Zed's device is ahead and its roll and move arrive early.
    FixtureTable setup;
    setup.humans = {"Zed"};
    setup.firstSeat = 0;
    MatchFixture f(setup);
    ASSERT_EQ(f.seat(2).id, "Zed");
    f.rules().onEvent(RealtimeEvent{50, std::string("6;2"), 2, "zed"});
    f.rules().onEvent(RealtimeEvent{51, std::string("0;2;6"), 2, "zed"});
    f.run(0.5);
    EXPECT_EQ(f.pawn(2, 0).currentPosition, -1) << "the computer seat is still playing here";
    // The computer's turn ends, then mine by my timer: then Zed's turn comes.
    f.run(60);
    EXPECT_EQ(f.pawn(2, 0).currentPosition, 0);
}
