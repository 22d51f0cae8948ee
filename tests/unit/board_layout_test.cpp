/*
 * Checks the board first as square numbers and then as points. By number, each slot's path runs
 * from its start along a shared circuit of 52 squares into a home column and finish of its own. By
 * position, the squares are centres of cells 50 wide on a 15 x 15 grid; cellOf turns a point into
 * its cell, and yardSlotOf tells the yard corners from the cross. The last test covers numbers
 * outside the board, which fall back to its centre or to slot 0's path.
 */
#include "rules/board_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace parvanta {
namespace {

struct CellIndex {
    int col;
    int row;
};

// Drops the fraction and divides as whole numbers, so x 25 and x 49 both give column 0, and x 375
// gives column 7.
CellIndex cellOf(BoardPoint p) {
    return CellIndex{static_cast<int>(p.x) / kCellSize, static_cast<int>(p.y) / kCellSize};
}

// Which slot's 6 x 6 yard corner a cell lies in, or -1 on the cross.
int yardSlotOf(CellIndex c) {
    // Columns and rows 6 to 8 set no flag, so a cell needs both a side and an end to be in a yard:
    // column 2, row 12 is slot 0, while column 7, row 2 is on the cross. Rows count downwards.
    const bool left = c.col < 6, right = c.col > 8, top = c.row < 6, bottom = c.row > 8;
    if (left && bottom) return 0;
    if (left && top) return 1;
    if (right && top) return 2;
    if (right && bottom) return 3;
    return -1;
}

float distance(BoardPoint a, BoardPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(BoardLayout, EachSlotPathHasStartCircuitHomeColumnAndFinish) {
    EXPECT_EQ(boardSquareCount(), 76);
    for (int slot = 0; slot < kSlots; ++slot) {
        SCOPED_TRACE(slot);
        const auto& path = slotPath(slot);
        EXPECT_EQ(path[0], 13 * slot);
        EXPECT_EQ(startSquare(slot), 13 * slot);
        // The remainder carries the path past square 51: slot 3 starts at 39, reaches square 0 at
        // index 13 and square 37 at index 50.
        for (int i = 1; i <= 50; ++i) EXPECT_EQ(path[i], (13 * slot + i) % kCircuitSquares);
        // The path turns off the circuit two squares short of its own start.
        EXPECT_EQ(path[50], (13 * slot + kCircuitSquares - 2) % kCircuitSquares);
        // Each slot owns six numbers after the circuit, five for the home column and one for the
        // finish. Slot 2 has 64 to 68 and finishes on 69.
        for (int i = 0; i < kHomeColumnSquares; ++i) EXPECT_EQ(path[51 + i], 52 + 6 * slot + i);
        EXPECT_EQ(path[56], 52 + 6 * slot + 5);
        EXPECT_EQ(finishSquare(slot), path[56]);
    }
}

TEST(BoardLayout, CircuitSquaresAreSharedAndHomeSquaresBelongToOneSlot) {
    std::vector<std::set<int>> slotsOnSquare(boardSquareCount());
    for (int slot = 0; slot < kSlots; ++slot) {
        // A square visited twice would leave this set smaller than the path length.
        std::set<int> distinct;
        for (int square : slotPath(slot)) {
            ASSERT_TRUE(isBoardSquare(square));
            distinct.insert(square);
            slotsOnSquare[square].insert(slot);
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kPathLength)) << "slot " << slot;
    }
    for (int square = 0; square < kCircuitSquares; ++square) {
        // Only the square just before a start is left out, by that slot alone.
        const bool beforeAStart = (square + 1) % 13 == 0;
        // Slot 1 starts on 13 and leaves the circuit at square 11, so square 12 is used by the
        // other three slots only.
        EXPECT_EQ(slotsOnSquare[square].size(), beforeAStart ? 3u : 4u) << "square " << square;
    }
    for (int square = kCircuitSquares; square < boardSquareCount(); ++square) {
        ASSERT_EQ(slotsOnSquare[square].size(), 1u) << "square " << square;
        // Undoes the numbering by sixes: square 70 gives 18 / 6, which is slot 3.
        EXPECT_EQ(*slotsOnSquare[square].begin(), (square - kCircuitSquares) / 6);
    }
}

TEST(BoardLayout, ProtectedSquaresAreStartsStarsAndEveryFinish) {
    // The starts are 0, 13, 26 and 39, the stars lie 8 squares after each start, and the finishes
    // are 57, 63, 69 and 75.
    const std::vector<int> expected = {0, 8, 13, 21, 26, 34, 39, 47, 57, 63, 69, 75};
    EXPECT_EQ(protectedSquares(), expected);
    for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_TRUE(isProtectedSquare(finishSquare(slot)));
        EXPECT_TRUE(isProtectedSquare(startSquare(slot)));
        EXPECT_FALSE(isProtectedSquare(slotPath(slot)[55])) << "last home-column square";
    }
}

TEST(BoardLayout, SquaresSitOnDistinctCellsOfTheCross) {
    std::set<std::pair<int, int>> cells;
    for (int square = 0; square < boardSquareCount(); ++square) {
        SCOPED_TRACE(square);
        const BoardPoint p = squarePosition(square);
        // The bounds are asserted before cellOf is used, because it cuts towards zero and would
        // put x -20 in column 0.
        ASSERT_GT(p.x, 0.0f);
        ASSERT_LT(p.x, static_cast<float>(kBoardSize));
        ASSERT_GT(p.y, 0.0f);
        ASSERT_LT(p.y, static_cast<float>(kBoardSize));
        const CellIndex c = cellOf(p);
        // A position is the centre of its cell.
        EXPECT_FLOAT_EQ(p.x, c.col * 50.0f + 25.0f);
        EXPECT_FLOAT_EQ(p.y, c.row * 50.0f + 25.0f);
        EXPECT_EQ(yardSlotOf(c), -1);
        // The insert reports false when an earlier square already holds this cell.
        EXPECT_TRUE(cells.insert({c.col, c.row}).second) << "cell shared by two squares";
    }
    // Finishes are in the 3 x 3 centre area, home columns are not.
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int i = 51; i < kPathLength; ++i) {
            const CellIndex c = cellOf(squarePosition(slotPath(slot)[i]));
            const bool inCentre = c.col >= 6 && c.col <= 8 && c.row >= 6 && c.row <= 8;
            EXPECT_EQ(inCentre, i == 56) << "slot " << slot << " index " << i;
        }
    }
}

TEST(BoardLayout, ConsecutivePathSquaresAreNeighbouringCells) {
    const float diagonal = 50.0f * std::sqrt(2.0f);
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto& path = slotPath(slot);
        // This also covers the turn into the home column, where the numbers jump but the cells
        // must still touch: slot 0 goes from square 50 to 52.
        for (int i = 0; i + 1 < kPathLength; ++i) {
            // The one deliberate diagonal of each quarter: round the corner of
            // the centre area, from square 13q + 4 to 13q + 5.
            const bool corner = path[i] < kCircuitSquares && path[i] % 13 == 4;
            const float d = distance(squarePosition(path[i]), squarePosition(path[i + 1]));
            EXPECT_NEAR(d, corner ? diagonal : 50.0f, 1e-3f)
                << "slot " << slot << " index " << i << " square " << path[i];
        }
    }
    // The circuit closes: square 51 neighbours square 0.
    EXPECT_FLOAT_EQ(distance(squarePosition(51), squarePosition(0)), 50.0f);
}

TEST(BoardLayout, PawnsTravelClockwiseFromAStartBesideTheirYard) {
    // Shoelace sum over the circuit: positive means clockwise on a y-down screen.
    double twiceArea = 0.0;
    // The remainder adds the closing edge from square 51 back to 0, without which the sum would
    // not describe a closed shape.
    for (int square = 0; square < kCircuitSquares; ++square) {
        const BoardPoint a = squarePosition(square);
        const BoardPoint b = squarePosition((square + 1) % kCircuitSquares);
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    EXPECT_GT(twiceArea, 0.0);

    for (int slot = 0; slot < kSlots; ++slot) {
        const CellIndex start = cellOf(squarePosition(startSquare(slot)));
        int yardNeighbours = 0;
        // Only cells sharing an edge are tried, and only the slot's own yard counts, so a start
        // beside another slot's yard fails.
        for (CellIndex n : {CellIndex{start.col - 1, start.row}, CellIndex{start.col + 1, start.row},
                            CellIndex{start.col, start.row - 1}, CellIndex{start.col, start.row + 1}}) {
            if (yardSlotOf(n) == slot) ++yardNeighbours;
        }
        EXPECT_EQ(yardNeighbours, 1) << "slot " << slot << "'s start is not beside its yard";
    }
}

TEST(BoardLayout, YardSpotsLieApartInsideTheirOwnYard) {
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int pawn = 0; pawn < kPawnsPerSeat; ++pawn) {
            const BoardPoint p = yardPosition(slot, pawn);
            EXPECT_EQ(yardSlotOf(cellOf(p)), slot) << "slot " << slot << " pawn " << pawn;
            // Comparing with earlier pawns only measures each pair once. The least gap is one cell
            // width.
            for (int other = 0; other < pawn; ++other) {
                EXPECT_GE(distance(p, yardPosition(slot, other)), 50.0f);
            }
        }
    }
}

TEST(BoardLayout, UnknownNumbersAreRefusedWithoutHarm) {
    const BoardPoint centre = squarePosition(-1);
    EXPECT_FLOAT_EQ(centre.x, 375.0f);
    EXPECT_FLOAT_EQ(centre.y, 375.0f);
    // With 76 squares numbered from 0, 76 is the first number past the end.
    EXPECT_FLOAT_EQ(squarePosition(76).x, 375.0f);
    EXPECT_FALSE(isProtectedSquare(76));
    EXPECT_FALSE(isProtectedSquare(-8));
    // Comparing addresses shows that an unknown slot gets the very same path object as slot 0, not
    // an equal copy.
    EXPECT_EQ(&slotPath(4), &slotPath(0));
    EXPECT_EQ(&slotPath(-1), &slotPath(0));
    // A wrong pawn with a good slot is enough for the centre, and so is a wrong slot with a good
    // pawn.
    EXPECT_FLOAT_EQ(yardPosition(0, 4).x, 375.0f);
    EXPECT_FLOAT_EQ(yardPosition(5, 0).y, 375.0f);
}

}  // namespace
}  // namespace parvanta
