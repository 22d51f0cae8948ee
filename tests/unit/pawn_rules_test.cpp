// The pawn rules on a real match scene: which moves are allowed, how the
// computer scores them, and what a landing does.
#include <gtest/gtest.h>

#include "rules/board_layout.h"
#include "support/match_fixture.h"

using namespace parvanta;
using parvanta::test::MatchFixture;
using parvanta::test::MatchSetup;

namespace {

// Two seats: "_BOT0" is seat 0, "Me" seat 1, and it is my turn.
constexpr int kBot = 0, kMe = 1;

MatchSetup setupFor(MyGameMode mode) {
    MatchSetup setup;
    setup.mode = mode;
    setup.firstSeat = kMe;
    return setup;
}

// Links two pawns to each other and makes exactly one of them the main one, the first index given.
// It does not move them, so the caller first places both on the same square.
void join(MatchFixture& f, int seat, int mainPawn, int partner) {
    auto& a = f.pawn(seat, mainPawn);
    auto& b = f.pawn(seat, partner);
    a.pawnInJoint = &b;
    b.pawnInJoint = &a;
    a.mainInJoint = true;
    b.mainInJoint = false;
}

// The index on `seat`'s path of the square at `otherSeat`'s path index.
int sameSquare(MatchFixture& f, int seat, int otherSeat, int otherIndex) {
    // The seats walk shared square objects in different orders, so an index of one seat means
    // nothing to the other. The square's address is what identifies it on both paths.
    const auto* square = f.pawn(otherSeat, 0).path[otherIndex];
    const auto& path = f.pawn(seat, 0).path;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == square) return static_cast<int>(i);
    // The square is not on this seat's path. -1 is also the yard position, so a caller that places
    // a pawn with this result unchecked would put it in the yard.
    return -1;
}

// An unprotected square of my path, away from both seats' special squares.
constexpr int kPlain = 15;

}  // namespace

// A position of -1 is the yard, from which a six leads out. Home is locked in Quick and Master
// until the seat has captured; in Classic the flag makes no difference to these cases.
TEST(PawnRules, WhetherAPawnMayMove) {
    struct Case {
        const char* name;
        MyGameMode mode;
        int at;
        int steps;
        bool captured;  // my seat has captured (home unlocked)
        bool expected;
    };
    // The finish is the last index, so the home stretch starts at last - 5 and last - 6 is the
    // final square a locked seat can reach. From last - 7 one step therefore ends on last - 6 and
    // is allowed, while two steps would end inside the stretch.
    const int last = kPathLength - 1;
    const Case cases[] = {
        {"yard needs a six", MyGameMode::Classic, -1, 6, false, true},
        {"yard refuses a five", MyGameMode::Classic, -1, 5, false, false},
        {"plain step", MyGameMode::Classic, kPlain, 3, false, true},
        {"exact finish", MyGameMode::Classic, last - 3, 3, false, true},
        {"overshoot", MyGameMode::Classic, last - 3, 4, false, false},
        {"finished pawn never moves", MyGameMode::Classic, last, 1, false, false},
        {"classic has no home lock", MyGameMode::Classic, last - 6, 1, false, true},
        {"locked: last square before home stretch is stuck", MyGameMode::Quick, last - 6, 1, false, false},
        {"locked: one before may step once", MyGameMode::Master, last - 7, 1, false, true},
        {"locked: one before may not step twice", MyGameMode::Master, last - 7, 2, false, false},
        {"unlocked by a capture", MyGameMode::Master, last - 6, 3, true, true},
    };
    for (const Case& c : cases) {
        // A new match for each row keeps pawns and unlocked homes of one case out of the next.
        MatchFixture f(setupFor(c.mode));
        f.place(kMe, 0, c.at);
        f.seat(kMe).canEnterHome = c.captured;
        EXPECT_EQ(f.pawn(kMe, 0).CheckIfCanMove(c.steps), c.expected) << c.name;
    }
}

// A joint walks half the roll, so an odd roll cannot be split and a six takes it three squares,
// here from 17 to 20. It also blocks single pawns of its own seat: from 15, a roll of 2 would land
// on it and a roll of 4 would pass it.
TEST(PawnRules, JointsBlockAndMoveHalf) {
    MatchFixture f(setupFor(MyGameMode::Master));
    f.place(kMe, 0, kPlain + 2);
    f.place(kMe, 1, kPlain + 2);
    join(f, kMe, 1, 0);
    f.place(kMe, 2, kPlain);
    EXPECT_FALSE(f.pawn(kMe, 2).CheckIfCanMove(2)) << "landing on its own joint";
    EXPECT_FALSE(f.pawn(kMe, 2).CheckIfCanMove(4)) << "passing its own joint";
    EXPECT_FALSE(f.pawn(kMe, 0).CheckIfCanMove(3)) << "a joint cannot move an odd roll";
    EXPECT_TRUE(f.pawn(kMe, 0).CheckIfCanMove(6));

    // My joint may land on the computer's joint; a single pawn may not.
    const int target = kPlain + 2 + 3;
    const int botIndex = sameSquare(f, kBot, kMe, target);
    // Stops here if the square is not on the computer's path, because index -1 would put its pawns
    // in the yard and the checks below would test an empty square.
    ASSERT_GE(botIndex, 0);
    f.place(kBot, 0, botIndex);
    f.place(kBot, 1, botIndex);
    join(f, kBot, 1, 0);
    EXPECT_TRUE(f.pawn(kMe, 0).CheckIfCanMove(6));
    f.place(kMe, 3, target - 1);
    EXPECT_FALSE(f.pawn(kMe, 3).CheckIfCanMove(1));
}

// The score depends on where the move starts and where it ends. From 5, three steps reach the
// protected square 8 and earn 400; from 8, two steps give that protection up and cost 100; from 15
// to 17 nothing is gained or lost.
TEST(PawnRules, ComputerScores) {
    struct Case {
        const char* name;
        MyGameMode mode;
        int at;
        int steps;
        int expected;
    };
    const int last = kPathLength - 1;
    // Index 8 is the star square, 0 the start square: both protected.
    const Case cases[] = {
        {"leave the yard", MyGameMode::Classic, -1, 6, 300},
        {"yard without a six", MyGameMode::Classic, -1, 3, 0},
        {"finish", MyGameMode::Classic, last - 2, 2, 1000},
        {"onto a protected square", MyGameMode::Classic, 5, 3, 400},
        {"from a protected square", MyGameMode::Classic, 8, 2, -100},
        {"plain", MyGameMode::Classic, kPlain, 2, 0},
    };
    for (const Case& c : cases) {
        MatchFixture f(setupFor(c.mode));
        f.place(kMe, 0, c.at);
        EXPECT_EQ(f.pawn(kMe, 0).GetMoveScore(c.steps), c.expected) << c.name;
    }
    MatchFixture f(setupFor(MyGameMode::Classic));
    f.place(kMe, 0, kPlain);
    f.place(kMe, 1, kPlain + 2);
    EXPECT_EQ(f.pawn(kMe, 0).GetMoveScore(2), 700) << "onto its own pawn";
    // The computer's pawn goes to my index 19, four steps ahead. My own pawn still stands between
    // on 17, and the score is that of the landing square, 500, not the 700 of my own pawn.
    f.place(kBot, 0, sameSquare(f, kBot, kMe, kPlain + 4));
    EXPECT_EQ(f.pawn(kMe, 0).GetMoveScore(4), 500) << "onto another seat's pawn";

    // The same move from 15 to 17 that scores 0 in Classic scores 500 in Quick once the seat's
    // home is unlocked.
    MatchFixture quick(setupFor(MyGameMode::Quick));
    quick.place(kMe, 0, kPlain);
    quick.seat(kMe).canEnterHome = true;
    EXPECT_EQ(quick.pawn(kMe, 0).GetMoveScore(2), 500) << "quick after a capture";
}

namespace {

// My pawn 0 at kPlain walks `steps` as if I had tapped it.
void walkMine(MatchFixture& f, int steps) {
    // MakeMove takes no argument, so the roll has to be in the rules before it is called. The run
    // afterwards gives the walk and the landing time to finish, since the callers check the result
    // straight away.
    f.rules().steps = steps;
    f.pawn(kMe, 0).MakeMove();
    f.run(3.0);
}

}  // namespace

TEST(PawnRules, ClassicCaptureSendsHomeUnlocksAndGivesAnotherRoll) {
    MatchFixture f(setupFor(MyGameMode::Classic));
    f.place(kMe, 0, kPlain);
    f.place(kBot, 0, sameSquare(f, kBot, kMe, kPlain + 3));
    walkMine(f, 3);
    EXPECT_EQ(f.pawn(kBot, 0).currentPosition, -1);
    EXPECT_TRUE(f.seat(kMe).canEnterHome);
    EXPECT_FALSE(f.seat(kBot).canEnterHome) << "only the capturing seat is unlocked";
    EXPECT_TRUE(f.seat(kMe).dice->interactable) << "a capture earns another roll";
    // One pawn on the square means the captured pawn was taken off its list as well as sent to the
    // yard.
    EXPECT_EQ(f.pawn(kMe, 0).path[kPlain + 3]->pawns.size(), 1u);
}

// Two pawns of one seat protect each other in Classic without being joined. My pawn still lands
// there, so the square then holds three.
TEST(PawnRules, ClassicTwoPawnsOfOneSeatAreNotCaptured) {
    MatchFixture f(setupFor(MyGameMode::Classic));
    f.place(kMe, 0, kPlain);
    const int there = sameSquare(f, kBot, kMe, kPlain + 3);
    f.place(kBot, 0, there);
    f.place(kBot, 1, there);
    walkMine(f, 3);
    EXPECT_EQ(f.pawn(kBot, 0).currentPosition, there);
    EXPECT_EQ(f.pawn(kBot, 1).currentPosition, there);
    EXPECT_EQ(f.pawn(kMe, 0).path[kPlain + 3]->pawns.size(), 3u);
}

TEST(PawnRules, MasterJointFormsOnPlainSquaresOnly) {
    MatchFixture f(setupFor(MyGameMode::Master));
    f.place(kMe, 0, kPlain);
    f.place(kMe, 1, kPlain + 2);
    walkMine(f, 2);
    // The arriving pawn becomes the main one and the pawn already standing there is linked to it.
    // In the second match the move from 5 to 8 ends on the protected star square, where no joint
    // forms.
    EXPECT_TRUE(f.pawn(kMe, 0).mainInJoint);
    EXPECT_EQ(f.pawn(kMe, 1).pawnInJoint, &f.pawn(kMe, 0));
    EXPECT_TRUE(f.pawn(kMe, 0).pawnTopMultiple->activeSelf());

    MatchFixture g(setupFor(MyGameMode::Master));
    g.place(kMe, 0, 5);
    g.place(kMe, 1, 8);  // the star square
    g.rules().steps = 3;
    g.pawn(kMe, 0).MakeMove();
    g.run(3.0);
    EXPECT_EQ(g.pawn(kMe, 0).pawnInJoint, nullptr);
}

// A roll of 6 moves the joint three squares, from 15 to 18, and both partners' positions must
// follow. Both pawns of the computer's joint go back to the yard together.
TEST(PawnRules, JointWalksHalfTheRollAndCapturesAJoint) {
    MatchFixture f(setupFor(MyGameMode::Master));
    f.place(kMe, 0, kPlain);
    f.place(kMe, 1, kPlain);
    join(f, kMe, 0, 1);
    const int there = sameSquare(f, kBot, kMe, kPlain + 3);
    f.place(kBot, 0, there);
    f.place(kBot, 1, there);
    join(f, kBot, 1, 0);
    walkMine(f, 6);
    EXPECT_EQ(f.pawn(kMe, 0).currentPosition, kPlain + 3);
    EXPECT_EQ(f.pawn(kMe, 1).currentPosition, kPlain + 3);
    EXPECT_EQ(f.pawn(kBot, 0).currentPosition, -1);
    EXPECT_EQ(f.pawn(kBot, 1).currentPosition, -1);
    EXPECT_EQ(f.pawn(kMe, 0).path[kPlain + 3]->pawns.size(), 2u) << "the captured pawns leave the square";
}

TEST(PawnRules, PawnsSharingASquareAreSpread) {
    struct Case {
        int pawns;
        std::vector<float> offsets;
        float scale;
    };
    // The pawns are centred on the square with a gap of 40 divided by their number: three pawns
    // are 13.333 apart, four are 10 apart and so run from -15 to 15. The scale drops by 0.1 for
    // each further pawn.
    const Case cases[] = {{1, {0}, 1.0f}, {2, {-10, 10}, 0.9f}, {3, {-13.333f, 0, 13.333f}, 0.8f}, {4, {-15, -5, 5, 15}, 0.7f}};
    for (const Case& c : cases) {
        MatchFixture f(setupFor(MyGameMode::Classic));
        for (int i = 0; i < c.pawns; ++i) f.place(kMe, i, kPlain);
        auto& square = *f.pawn(kMe, 0).path[kPlain];
        layOutSquare(square);
        const float centre = square.element().position.x;
        for (int j = 0; j < c.pawns; ++j) {
            EXPECT_NEAR(square.pawns[j]->rect->position.x - centre, c.offsets[j], 0.01f) << c.pawns << " pawns";
            EXPECT_NEAR(square.pawns[j]->rect->scale.x, c.scale * square.pawns[j]->initScale.x, 1e-4f);
        }
    }
}

TEST(PawnRules, RemovingAPawnThatIsNotThereChangesNothing) {
    MatchFixture f(setupFor(MyGameMode::Classic));
    f.place(kMe, 0, kPlain);
    auto& square = *f.pawn(kMe, 0).path[kPlain];
    EXPECT_FALSE(square.RemovePawn(&f.pawn(kMe, 1)));
    EXPECT_EQ(square.pawns.size(), 1u);
}

TEST(PawnRules, ALockedSeatThatCannotMoveAtAllMayEnterItsHome) {
    // This is last - 6 of the table above, the final square before the home stretch, so a roll of
    // 2 would enter it.
    const int lock = kPathLength - 7;
    MatchFixture f(setupFor(MyGameMode::Quick));
    for (int i = 0; i < 4; ++i) f.place(kMe, i, lock);
    EXPECT_TRUE(f.pawn(kMe, 0).CheckIfCanMove(2)) << "every pawn waits at the lock: it opens";
    f.place(kMe, 3, -1);
    EXPECT_FALSE(f.pawn(kMe, 0).CheckIfCanMove(2)) << "a pawn in the yard can still go round and capture";
}

TEST(PawnRules, APawnInAJointIsNotTakenByAThirdPawn) {
    MatchFixture f(setupFor(MyGameMode::Master));
    // A single pawn of mine stands first on the square, then my joint:
    // the square is no blockade, and the next pawn of mine that lands
    // there must leave the joint as it is.
    f.place(kMe, 2, kPlain + 2);
    f.place(kMe, 0, kPlain + 2);
    f.place(kMe, 1, kPlain + 2);
    join(f, kMe, 1, 0);
    f.place(kMe, 3, kPlain);
    f.rules().steps = 2;
    f.pawn(kMe, 3).MakeMove();
    f.run(3.0);
    EXPECT_EQ(f.pawn(kMe, 0).pawnInJoint, &f.pawn(kMe, 1));
    EXPECT_EQ(f.pawn(kMe, 1).pawnInJoint, &f.pawn(kMe, 0));
    // Whether the arriving pawn finds a partner is left open, but a link must go both ways. As the
    // joint's two pawns still point at each other, neither of them can be that partner.
    if (auto* partner = f.pawn(kMe, 3).pawnInJoint) {
        EXPECT_EQ(partner->pawnInJoint, &f.pawn(kMe, 3));
    }
}
