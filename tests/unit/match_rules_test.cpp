// The rules on a bare match state: which moves are allowed, how the
// computer scores them, what a landing does, and the turn that follows.
#include <gtest/gtest.h>

#include "rules/match_apply.h"
#include "rules/match_rules.h"
#include "rules/match_state.h"

using namespace parvanta;

namespace {

// Two seats: "_BOT0" is seat 0 (quarter 0), "Me" seat 1 (quarter 2), and it
// is my turn to choose a pawn for `roll`.
constexpr int kBot = 0, kMe = 1;
// A pawn standing here is finished. The squares near home are counted back from it: kLast - 6 is
// the last square before the home stretch.
constexpr int kLast = kPathLength - 1;
constexpr int kPlain = 15;  // an unprotected square of my path, away from the special ones

// A match state set up by hand. The constructor skips the roll and leaves seat 1 to move a six;
// tests then place pawns with at(), link them with join(), and either ask the rules about `s`
// directly or go through apply() with move().
struct Table {
    explicit Table(MyGameMode mode, int seats = 2) {
        std::vector<std::string> ids{"_BOT0", "Me", "Zed", "Zoe"};
        // Cuts the four names down to the seats wanted, so `seats` has to stay within 1 to 4: more
        // would add empty ids, and none would leave computer[0] below without an element.
        ids.resize(static_cast<std::size_t>(seats));
        std::vector<bool> computer(ids.size(), false);
        computer[0] = true;
        // The script entries are all alike, a 3 with a delay of 2, so a test that cares which
        // entry is read has to overwrite some of them.
        s = newMatchState(mode, 300, ids, computer, kMe, ComputerScript{std::vector<int>(100, 3), std::vector<float>(100, 2.0f)});
        s.phase = TurnPhase::Move;
        s.roll = 6;
    }
    // Overwrites the whole pawn, its joint link included, so pawns are placed before join() links
    // them. The arrival stamp grows with each call, which makes the order of the calls the order
    // in which pawns sharing a square arrived. The squares are derived from the pawns and must be
    // rebuilt after the change.
    Table& at(int seat, int pawn, int index) {
        s.seats[seat].pawns[pawn] = PawnState{index, kNoPawn, false, ++s.arrivals};
        rebuildSquares(s);
        return *this;
    }
    // Links the two pawns both ways and marks the first one as main. Nothing here moves them or
    // compares their squares: the caller has already put both on the same index.
    Table& join(int seat, int main, int partner) {
        auto& a = s.seats[seat].pawns[main];
        auto& b = s.seats[seat].pawns[partner];
        a.partner = partner, a.main = true;
        b.partner = main, b.main = false;
        return *this;
    }
    // The index on `seat`'s path of the square at `other`'s path index.
    int sameSquare(int seat, int other, int index) const {
        // Equal indexes on two paths are different places on the board, so the index is turned
        // into a board square first and that square is then looked up along the other path.
        const int square = squareOf(s.seats[other], index);
        for (int i = 0; i < kPathLength; ++i)
            if (squareOf(s.seats[seat], i) == square) return i;
        // Reached when the seat's path does not cross the square. As -1 is also the yard index,
        // passing this result unchecked to at() would quietly put the pawn in the yard.
        return -1;
    }
    // Phase and roll are forced, so a test can move whatever the state was left in. The input
    // comes from kMe, the seat the constructor puts in turn, and the facts returned are those of
    // this one move.
    MatchFacts move(int pawn, int roll) {
        s.phase = TurnPhase::Move;
        s.roll = roll;
        MatchFacts facts;
        const ApplyResult result = apply(s, {InputKind::Move, kMe, pawn, roll}, facts);
        EXPECT_TRUE(result) << result.refusal;
        return facts;
    }
    int pos(int seat, int pawn) const { return s.seats[seat].pawns[pawn].at; }
    MatchState s;
};

bool has(const MatchFacts& facts, FactKind kind) {
    for (const MatchFact& f : facts)
        if (f.kind == kind) return true;
    return false;
}

}  // namespace

TEST(MatchRules, SeatsWalkTheBoardPathsOfTheirQuarters) {
    for (int quarter = 0; quarter < kSlots; ++quarter) {
        SeatState seat;
        seat.quarter = quarter;
        for (int i = 0; i < kPathLength; ++i) ASSERT_EQ(squareOf(seat, i), slotPath(quarter)[i]) << quarter << " " << i;
        EXPECT_EQ(squareOf(seat, -1), -1);
    }
    EXPECT_EQ(seatQuarters(2), (std::vector<int>{0, 2})) << "two seats sit opposite each other";
    EXPECT_EQ(seatQuarters(3), (std::vector<int>{0, 1, 2}));
}

TEST(MatchRules, WhetherAPawnMayMove) {
    struct Case {
        const char* name;
        MyGameMode mode;
        int at;
        int steps;
        bool captured;  // my seat has captured (home unlocked)
        bool expected;
    };
    // The home cases count from kLast: from kLast - 3, three steps end exactly on kLast and four
    // go past it. With the lock closed, a pawn on kLast - 7 may step to kLast - 6 but not to kLast
    // - 5, which is already inside the home stretch.
    const Case cases[] = {
        {"yard needs a six", MyGameMode::Classic, -1, 6, false, true},
        {"yard refuses a five", MyGameMode::Classic, -1, 5, false, false},
        {"plain step", MyGameMode::Classic, kPlain, 3, false, true},
        {"exact finish", MyGameMode::Classic, kLast - 3, 3, false, true},
        {"overshoot", MyGameMode::Classic, kLast - 3, 4, false, false},
        {"finished pawn never moves", MyGameMode::Classic, kLast, 1, false, false},
        {"classic has no home lock", MyGameMode::Classic, kLast - 6, 1, false, true},
        {"locked: last square before home stretch is stuck", MyGameMode::Quick, kLast - 6, 1, false, false},
        {"locked: one before may step once", MyGameMode::Master, kLast - 7, 1, false, true},
        {"locked: one before may not step twice", MyGameMode::Master, kLast - 7, 2, false, false},
        {"unlocked by a capture", MyGameMode::Master, kLast - 6, 3, true, true},
    };
    for (const Case& c : cases) {
        // A fresh table for each case. Only pawn 0 is placed, so the seat never has all its pawns
        // waiting at the lock, which would open it without a capture.
        Table t(c.mode);
        t.at(kMe, 0, c.at);
        t.s.seats[kMe].canEnterHome = c.captured;
        EXPECT_EQ(canMove(t.s, kMe, 0, c.steps), c.expected) << c.name;
    }
}

TEST(MatchRules, JointsBlockAndMoveHalf) {
    Table t(MyGameMode::Master);
    // The joint stands on 17 with pawn 1 as its main pawn, and the single pawn 2 on 15: two steps
    // land on the joint, four would end on 19 behind it.
    t.at(kMe, 0, kPlain + 2).at(kMe, 1, kPlain + 2).join(kMe, 1, 0).at(kMe, 2, kPlain);
    EXPECT_FALSE(canMove(t.s, kMe, 2, 2)) << "landing on its own joint";
    EXPECT_FALSE(canMove(t.s, kMe, 2, 4)) << "passing its own joint";
    // Pawn 0 is the partner, not the main pawn, so this also shows that a joint can be asked about
    // through either of its pawns.
    EXPECT_FALSE(canMove(t.s, kMe, 0, 3)) << "a joint cannot move an odd roll";
    EXPECT_TRUE(canMove(t.s, kMe, 0, 6));

    // My joint may land on the computer's joint; a single pawn may not.
    const int target = kPlain + 2 + 3;
    const int botIndex = t.sameSquare(kBot, kMe, target);
    ASSERT_GE(botIndex, 0);
    // The computer's joint stands on my index 20. Mine walks half of six from 17 and lands exactly
    // there.
    t.at(kBot, 0, botIndex).at(kBot, 1, botIndex).join(kBot, 1, 0);
    EXPECT_TRUE(canMove(t.s, kMe, 0, 6));
    // One square short of that joint, so a single step would land on it.
    t.at(kMe, 3, target - 1);
    EXPECT_FALSE(canMove(t.s, kMe, 3, 1));
}

TEST(MatchRules, ComputerScores) {
    struct Case {
        const char* name;
        int at;
        int steps;
        int expected;
    };
    // Index 8 is the star square, 0 the start square: both protected.
    const Case cases[] = {
        {"leave the yard", -1, 6, 300}, {"yard without a six", -1, 3, 0}, {"finish", kLast - 2, 2, 1000},
        {"onto a protected square", 5, 3, 400}, {"from a protected square", 8, 2, -100}, {"plain", kPlain, 2, 0},
    };
    for (const Case& c : cases) {
        Table t(MyGameMode::Classic);
        t.at(kMe, 0, c.at);
        // Only pawn 0 is on the path, so each score comes from the move alone: 5 + 3 lands on the
        // star square 8 for 400, while 8 + 2 gives up its protection and costs 100.
        EXPECT_EQ(moveScore(t.s, kMe, 0, c.steps), c.expected) << c.name;
    }
    Table t(MyGameMode::Classic);
    t.at(kMe, 0, kPlain).at(kMe, 1, kPlain + 2);
    EXPECT_EQ(moveScore(t.s, kMe, 0, 2), 700) << "onto its own pawn";
    t.at(kBot, 0, t.sameSquare(kBot, kMe, kPlain + 4));
    EXPECT_EQ(moveScore(t.s, kMe, 0, 4), 500) << "onto another seat's pawn";

    // The same step from 15 to 17 scores 0 in the Classic table above; mode and capture make the
    // difference.
    Table quick(MyGameMode::Quick);
    quick.at(kMe, 0, kPlain);
    quick.s.seats[kMe].canEnterHome = true;
    EXPECT_EQ(moveScore(quick.s, kMe, 0, 2), 500) << "quick after a capture";
}

TEST(MatchRules, ComputerTakesTheFirstOfEqualScores) {
    Table t(MyGameMode::Classic);
    t.s.current = kBot;
    t.s.roll = 2;
    // A roll of 2 cannot bring pawns 0 and 2 out of the yard, which leaves pawns 1 and 3 with
    // plain steps of equal score. The lower pawn number wins the tie.
    t.at(kBot, 1, kPlain).at(kBot, 3, kPlain + 10);
    EXPECT_EQ(computerChoice(t.s), 1);
    // Two steps now bring pawn 3 to kLast. The finishing score beats pawn 1's plain step, although
    // pawn 1 is looked at first.
    t.at(kBot, 3, kLast - 2);
    EXPECT_EQ(computerChoice(t.s), 3) << "a finishing move wins";
}

TEST(MatchRules, ClassicCaptureSendsHomeUnlocksAndGivesAnotherRoll) {
    Table t(MyGameMode::Classic);
    t.at(kMe, 0, kPlain).at(kBot, 0, t.sameSquare(kBot, kMe, kPlain + 3));
    // A roll of 3, so the extra roll checked below can only come from the capture and not from a
    // six.
    const MatchFacts facts = t.move(0, 3);
    EXPECT_EQ(t.pos(kBot, 0), -1);
    EXPECT_TRUE(t.s.seats[kMe].canEnterHome);
    EXPECT_FALSE(t.s.seats[kBot].canEnterHome) << "only the capturing seat is unlocked";
    EXPECT_TRUE(has(facts, FactKind::ExtraRoll)) << "a capture earns another roll";
    EXPECT_EQ(t.s.phase, TurnPhase::Roll);
    EXPECT_EQ(t.s.squares[squareOf(t.s.seats[kMe], kPlain + 3)].count, 1);
}

TEST(MatchRules, ClassicTwoPawnsOfOneSeatAreNotCaptured) {
    Table t(MyGameMode::Classic);
    const int there = t.sameSquare(kBot, kMe, kPlain + 3);
    // The two pawns share a square without being joined: in Classic, standing together is enough
    // to protect them.
    t.at(kMe, 0, kPlain).at(kBot, 0, there).at(kBot, 1, there);
    const MatchFacts facts = t.move(0, 3);
    EXPECT_EQ(t.pos(kBot, 0), there);
    EXPECT_EQ(t.pos(kBot, 1), there);
    EXPECT_FALSE(has(facts, FactKind::Captured));
    EXPECT_TRUE(has(facts, FactKind::TurnOver)) << "no six, no capture: the turn is over";
}

TEST(MatchRules, MasterJointFormsOnPlainSquaresOnly) {
    Table t(MyGameMode::Master);
    t.at(kMe, 0, kPlain).at(kMe, 1, kPlain + 2);
    t.move(0, 2);
    // The pawn that arrives becomes the main one, and the pawn already there becomes its partner.
    EXPECT_TRUE(t.s.seats[kMe].pawns[0].main);
    EXPECT_EQ(t.s.seats[kMe].pawns[1].partner, 0);

    Table g(MyGameMode::Master);
    // Pawn 0 goes from 5 to 8, where its own pawn waits just as in the first table. Only the
    // protected square differs, and it keeps the two pawns single.
    g.at(kMe, 0, 5).at(kMe, 1, 8);  // the star square
    g.move(0, 3);
    EXPECT_EQ(g.s.seats[kMe].pawns[0].partner, kNoPawn);
}

TEST(MatchRules, JointWalksHalfTheRollAndCapturesAJoint) {
    Table t(MyGameMode::Master);
    const int there = t.sameSquare(kBot, kMe, kPlain + 3);
    t.at(kMe, 0, kPlain).at(kMe, 1, kPlain).join(kMe, 0, 1);
    t.at(kBot, 0, there).at(kBot, 1, there).join(kBot, 1, 0);
    const MatchFacts facts = t.move(0, 6);
    EXPECT_EQ(t.pos(kMe, 0), kPlain + 3);
    EXPECT_EQ(t.pos(kMe, 1), kPlain + 3);
    EXPECT_EQ(t.pos(kBot, 0), -1);
    EXPECT_EQ(t.pos(kBot, 1), -1);
    int captures = 0;
    for (const MatchFact& f : facts) captures += f.kind == FactKind::Captured;
    EXPECT_EQ(captures, 2) << "one fact per captured pawn";
    // The first fact is the move itself, and its value is the squares walked, not the number
    // rolled: 6 / 2 = 3.
    EXPECT_EQ(facts.front().value, 3) << "a joint walks half the roll";
    // Two pawns came and two left. A count of 4 would mean the captured joint was sent home
    // without being taken off the square.
    EXPECT_EQ(t.s.squares[squareOf(t.s.seats[kMe], kPlain + 3)].count, 2) << "the captured pawns leave the square";
}

TEST(MatchRules, APawnInAJointIsNotTakenByAThirdPawn) {
    Table t(MyGameMode::Master);
    // A single pawn of mine stands first on the square, then my joint: the
    // square is no blockade, and the next pawn of mine that lands there
    // must leave the joint as it is.
    t.at(kMe, 2, kPlain + 2).at(kMe, 0, kPlain + 2).at(kMe, 1, kPlain + 2).join(kMe, 1, 0).at(kMe, 3, kPlain);
    t.move(3, 2);
    EXPECT_EQ(t.s.seats[kMe].pawns[0].partner, 1);
    EXPECT_EQ(t.s.seats[kMe].pawns[1].partner, 0);
}

TEST(MatchRules, TheLockOpensOnlyInATrueDeadlock) {
    // The same square as kLast - 6: the last one a seat without a capture can reach.
    const int lock = kPathLength - 7;
    {
        Table t(MyGameMode::Quick);
        for (int i = 0; i < 4; ++i) t.at(kMe, i, lock);
        EXPECT_TRUE(canMove(t.s, kMe, 0, 2)) << "every pawn waits at the lock: it opens";
        t.at(kMe, 3, -1);
        EXPECT_FALSE(canMove(t.s, kMe, 0, 2)) << "a pawn in the yard can still go round and capture";
    }
    {
        // Master, two seats: my joint waits at the lock; my other two pawns
        // stand on my start square behind the computer's joint one square
        // ahead. That joint can move away: no deadlock, nothing may move.
        Table t(MyGameMode::Master);
        t.at(kMe, 0, lock).at(kMe, 1, lock).join(kMe, 0, 1).at(kMe, 2, 0).at(kMe, 3, 0);
        const int ahead = t.sameSquare(kBot, kMe, 1);
        t.at(kBot, 0, ahead).at(kBot, 1, ahead).join(kBot, 0, 1);
        EXPECT_FALSE(seatDeadlockedAtLock(t.s, kMe));
        // With a 4, the joint would walk two squares into the locked home stretch, the two pawns
        // on the start square would have to pass the joint on index 1, and no pawn is in the yard.
        EXPECT_EQ(movablePawns(t.s, 4), 0);
        // Behind my own joint instead, the seat is stuck for good: it opens.
        Table own(MyGameMode::Master);
        // The pawns behind cannot pass the joint, and the joint cannot leave the lock, so no later
        // roll or move of the other seat changes anything.
        own.at(kMe, 0, lock).at(kMe, 1, lock).join(kMe, 0, 1).at(kMe, 2, lock - 1).at(kMe, 3, lock - 1);
        EXPECT_TRUE(seatDeadlockedAtLock(own.s, kMe));
    }
}

TEST(MatchRules, TurnsSixesAndRefusals) {
    Table t(MyGameMode::Classic);
    t.s.phase = TurnPhase::Roll;
    MatchFacts facts;
    EXPECT_FALSE(apply(t.s, {InputKind::Roll, kBot, -1, 4}, facts)) << "out of turn";
    EXPECT_FALSE(apply(t.s, {InputKind::Move, kMe, 0, 6}, facts)) << "no roll to move";
    EXPECT_FALSE(apply(t.s, {InputKind::Roll, kMe, -1, 7}, facts)) << "no such roll";
    EXPECT_TRUE(facts.empty()) << "a refusal adds no fact";

    // 6, 6, 6: the third six forfeits the move and the turn.
    t.at(kMe, 0, kPlain);
    // Pawn 0 walks from 15 to 21 and then to 27, each six giving the roll that the next round
    // starts with.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(apply(t.s, {InputKind::Roll, kMe, -1, 6}, facts));
        ASSERT_TRUE(apply(t.s, {InputKind::Move, kMe, 0, 6}, facts));
        ASSERT_EQ(t.s.phase, TurnPhase::Roll) << "a six rolls again";
    }
    // Without this, the search for Movable below would also cover the facts of the first two
    // sixes.
    facts.clear();
    ASSERT_TRUE(apply(t.s, {InputKind::Roll, kMe, -1, 6}, facts));
    EXPECT_FALSE(has(facts, FactKind::Movable));
    EXPECT_EQ(t.s.phase, TurnPhase::Over);
    EXPECT_FALSE(apply(t.s, {InputKind::ComputerRoll, kMe}, facts)) << "a player does not roll from the script";
    ASSERT_TRUE(apply(t.s, {InputKind::EndTurn, kMe}, facts));
    EXPECT_EQ(t.s.current, kBot);
    EXPECT_EQ(t.s.sixes, 0) << "a new turn counts its sixes from nothing";
    EXPECT_FALSE(apply(t.s, {InputKind::EndTurn, kBot}, facts)) << "a computer's turn ends by the rules alone";
}

TEST(MatchRules, ComputerSeatsReadTheScriptThroughOneCounter) {
    Table t(MyGameMode::Classic);
    t.s.current = kBot;
    t.s.phase = TurnPhase::Roll;
    // The delay is read at 98 + 1 = 99. Applying the step moves the counter to 99, and the die is
    // read at 99 + 1 = 100, which wraps to entry 0. Both entries are changed below from the common
    // 3 and 2, so reading a wrong one shows.
    t.s.botCounter = 98;
    t.s.script.dice[0] = 6;
    t.s.script.delays[99] = 1.5f;
    ComputerStep step;
    ASSERT_TRUE(nextComputerStep(t.s, step));
    EXPECT_FLOAT_EQ(step.delay, 1.5f) << "the delay of entry counter + 1";
    MatchFacts facts;
    ASSERT_TRUE(apply(t.s, step.input, facts));
    EXPECT_EQ(t.s.botCounter, 99);
    EXPECT_EQ(facts.front().value, 6) << "the roll of the entry after the delay's, wrapping";
}

TEST(MatchRules, LeaversGoHomeAndTheLastComputerIsPlaced) {
    Table t(MyGameMode::Classic, 4);
    t.s.phase = TurnPhase::Roll;
    t.s.current = 2;
    t.at(2, 0, kPlain);
    MatchFacts facts;
    ASSERT_TRUE(apply(t.s, {InputKind::Leave, 2}, facts));
    EXPECT_EQ(t.pos(2, 0), -1);
    EXPECT_EQ(t.s.current, 3) << "a seat leaving in its turn loses it";
    ASSERT_TRUE(apply(t.s, {InputKind::Leave, 3}, facts));
    // Seats 2 and 3 have left, so my finish leaves only the computer. It gets the next place
    // without an input of its own, and the match ends.
    ASSERT_TRUE(apply(t.s, {InputKind::Finish, kMe}, facts));
    EXPECT_EQ(t.s.seats[kMe].place, 1);
    EXPECT_EQ(t.s.seats[kBot].place, 2) << "the computer left alone is placed next";
    EXPECT_EQ(t.s.phase, TurnPhase::Finished);
    EXPECT_FALSE(apply(t.s, {InputKind::Finish, 2}, facts)) << "a seat that left is not placed";
}
