// The pawns as the match screen shows them: sharing a square, and a
// resumed state put on the board.
#include <gtest/gtest.h>

#include "match/ludo_path_object_controller.h"
#include "support/match_fixture.h"

using namespace parvanta;
using parvanta::test::MatchFixture;
using parvanta::test::FixtureTable;

namespace {

constexpr int kMe = 1;
constexpr int kPlain = 15;

// Leaves the fixture's default mode alone and gives me the first turn. It returns a copy, so a
// test can change the mode for itself before building the match.
FixtureTable myTurn() {
    FixtureTable setup;
    setup.firstSeat = kMe;
    return setup;
}

}  // namespace

TEST(PawnView, PawnsSharingASquareAreSpread) {
    struct Case {
        int pawns;
        std::vector<float> offsets;
        float scale;
    };
    // Pawn j of n stands at (j - (n - 1) / 2) * 40 / n from the centre. With n = 4 and j = 0 that
    // is -1.5 * 10 = -15.
    const Case cases[] = {{1, {0}, 1.0f}, {2, {-10, 10}, 0.9f}, {3, {-13.333f, 0, 13.333f}, 0.8f}, {4, {-15, -5, 5, 15}, 0.7f}};
    for (const Case& c : cases) {
        MatchFixture f(myTurn());
        for (int i = 0; i < c.pawns; ++i) f.place(kMe, i, kPlain);
        auto& square = *f.pawn(kMe, 0).path[kPlain];
        layOutSquare(square);
        const float centre = square.element().position.x;
        for (int j = 0; j < c.pawns; ++j) {
            // Offsets are taken from the square's own centre, and the scale below from the pawn's
            // initial scale, so the expected numbers hold wherever the square lies and however
            // large the pawn is drawn.
            EXPECT_NEAR(square.pawns[j]->rect->position.x - centre, c.offsets[j], 0.01f) << c.pawns << " pawns";
            EXPECT_NEAR(square.pawns[j]->rect->scale.x, c.scale * square.pawns[j]->initScale.x, 1e-4f);
        }
    }
}

TEST(PawnView, RemovingAPawnThatIsNotThereChangesNothing) {
    MatchFixture f(myTurn());
    f.place(kMe, 0, kPlain);
    auto& square = *f.pawn(kMe, 0).path[kPlain];
    EXPECT_FALSE(square.removePawn(&f.pawn(kMe, 1)));
    EXPECT_EQ(square.pawns.size(), 1u);
}

// The position and the landing are updated at different times. makeMove sets the index to 17 at
// once, while the joint with the pawn standing there is checked after the run, when the walk has
// ended.
TEST(PawnView, ATappedMoveWalksAndLandsAsTheMatchSays) {
    FixtureTable setup = myTurn();
    setup.mode = MyGameMode::Master;
    MatchFixture f(setup);
    f.place(kMe, 0, kPlain);
    f.place(kMe, 1, kPlain + 2);
    f.awaitMove(2);
    EXPECT_FALSE(f.pawn(kMe, 2).checkIfCanMove(2)) << "a yard pawn needs a six";
    f.pawn(kMe, 0).makeMove();
    EXPECT_EQ(f.pawn(kMe, 0).currentPosition, kPlain + 2) << "the index holds the target while the pawn walks";
    f.run(3.0);
    EXPECT_EQ(f.pawn(kMe, 1).pawnInJoint, &f.pawn(kMe, 0));
    EXPECT_TRUE(f.pawn(kMe, 0).pawnTopMultiple->activeSelf());
}
