#pragma once

// The standard cross-shaped 15 x 15 Ludo board as plain data: square numbers,
// where each square sits on screen, which squares are protected, the path
// every seat slot walks and where resting pawns stand in the yards.
//
// Board units: origin at the top-left corner, x to the right, y downward,
// one cell = 50 units, so the board is 750 x 750. A position is the centre of
// its cell; pawns sharing a square are spread up to 20 units around it.
//
// Slots in screen order: 0 bottom-left yard (the local player), 1 top-left,
// 2 top-right, 3 bottom-right. Pawns travel clockwise. A two-seat match uses
// slots 0 and 2.
//
// Square numbers:
//   0 .. 51    the shared circuit, in the direction of travel; slot s starts
//              on square 13 * s.
//   52 + 6s .. the five home-column squares of slot s, then (52 + 6s + 5)
//              its own finish square in the centre area.

#include <array>
#include <vector>

namespace parvanta {

constexpr int kCircuitSquares = 52;
constexpr int kHomeColumnSquares = 5;
constexpr int kPathLength = 57;
constexpr int kSlots = 4;
constexpr int kPawnsPerSeat = 4;

constexpr int kCellSize = 50;
constexpr int kBoardCells = 15;
constexpr int kBoardSize = kCellSize * kBoardCells;  // 750
// Squares between two neighbouring slots' start squares.
constexpr int kSquaresPerQuarter = kCircuitSquares / kSlots;  // 13
// A star (protected) square lies this many squares after each start square.
constexpr int kStarOffset = 8;
// Squares a slot owns after the circuit: home column plus finish.
constexpr int kSquaresPerHome = kHomeColumnSquares + 1;
// First index of a path's home stretch (home column and finish).
constexpr int kHomeStretchStart = kPathLength - kSquaresPerHome;  // 51
// Every square: the circuit and each slot's home column and finish (76).
constexpr int kBoardSquareCount = kCircuitSquares + kSlots * kSquaresPerHome;

struct BoardPoint {
    float x;
    float y;
};

// Total number of squares: circuit plus every slot's home column and finish (76).
int boardSquareCount();
bool isBoardSquare(int square);
bool isValidSlot(int slot);

// Centre of the square's cell. An unknown square number is logged and gives
// the centre of the board.
BoardPoint squarePosition(int square);

bool isProtectedSquare(int square);
// Every protected square, ascending.
std::vector<int> protectedSquares();

int startSquare(int slot);
int finishSquare(int slot);

// The 57 squares slot `slot` walks: index 0 its start square, 1..50 the next
// circuit squares, 51..55 its home column, 56 its finish. An unknown slot is
// logged and gives slot 0's path.
const std::array<int, kPathLength>& slotPath(int slot);

// Resting place of pawn `pawn` (0..3) inside slot `slot`'s yard. Unknown
// numbers are logged and give the centre of the board.
BoardPoint yardPosition(int slot, int pawn);

}  // namespace parvanta
