#include "rules/board_layout.h"

#include <cstdio>

namespace parvanta {
namespace {

struct Cell {
    int col;
    int row;
};

// Slot 0's quarter of the circuit, from its start square up to the square
// before slot 1's start. It climbs the left column of the bottom arm, steps
// diagonally round the corner of the centre area onto the bottom row of the
// left arm (square 13s + 4 to 13s + 5 is the one diagonal step of each
// quarter: the corner cell belongs to the centre area, and the traditional
// 52-square circuit cuts across it), runs out to the board edge and turns
// along it. Every other quarter is this one turned clockwise about the centre.
constexpr std::array<Cell, kSquaresPerQuarter> kFirstQuarter = {{
    {6, 13}, {6, 12}, {6, 11}, {6, 10}, {6, 9},
    {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8},
    {0, 7}, {0, 6},
}};

// Slot 0's home column up the middle of the bottom arm, then its finish cell,
// the centre area's cell next to the column.
constexpr std::array<Cell, kSquaresPerHome> kFirstHome = {{
    {7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}, {7, 8},
}};

// Resting spots of slot 0's pawns in its 6 x 6 yard (board units): a 2 x 2
// pattern one cell either side of the yard's centre (150, 600).
constexpr std::array<BoardPoint, kPawnsPerSeat> kFirstYard = {{
    {100.0f, 550.0f}, {200.0f, 550.0f}, {100.0f, 650.0f}, {200.0f, 650.0f},
}};

Cell turnClockwise(Cell c, int quarterTurns) {
    for (int i = 0; i < quarterTurns; ++i) c = Cell{kBoardCells - 1 - c.row, c.col};
    return c;
}

BoardPoint turnClockwise(BoardPoint p, int quarterTurns) {
    const float size = static_cast<float>(kBoardSize);
    for (int i = 0; i < quarterTurns; ++i) p = BoardPoint{size - p.y, p.x};
    return p;
}

BoardPoint cellCentre(Cell c) {
    const float half = kCellSize / 2.0f;
    return BoardPoint{static_cast<float>(c.col * kCellSize) + half,
                      static_cast<float>(c.row * kCellSize) + half};
}

constexpr int kSquareCount = kCircuitSquares + kSlots * kSquaresPerHome;  // 76

struct Layout {
    std::array<BoardPoint, kSquareCount> positions{};
    std::array<std::array<int, kPathLength>, kSlots> paths{};
    std::array<std::array<BoardPoint, kPawnsPerSeat>, kSlots> yards{};
};

Layout buildLayout() {
    Layout layout;
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int k = 0; k < kSquaresPerQuarter; ++k) {
            layout.positions[slot * kSquaresPerQuarter + k] =
                cellCentre(turnClockwise(kFirstQuarter[k], slot));
        }
        for (int k = 0; k < kSquaresPerHome; ++k) {
            layout.positions[kCircuitSquares + slot * kSquaresPerHome + k] =
                cellCentre(turnClockwise(kFirstHome[k], slot));
        }
        for (int pawn = 0; pawn < kPawnsPerSeat; ++pawn) {
            layout.yards[slot][pawn] = turnClockwise(kFirstYard[pawn], slot);
        }
        auto& path = layout.paths[slot];
        const int start = slot * kSquaresPerQuarter;
        for (int i = 0; i < kHomeStretchStart; ++i) path[i] = (start + i) % kCircuitSquares;
        for (int i = 0; i < kSquaresPerHome; ++i) {
            path[kHomeStretchStart + i] = kCircuitSquares + slot * kSquaresPerHome + i;
        }
    }
    return layout;
}

const Layout& layout() {
    static const Layout instance = buildLayout();
    return instance;
}

constexpr BoardPoint kBoardCentre{kBoardSize / 2.0f, kBoardSize / 2.0f};

}  // namespace

int boardSquareCount() { return kSquareCount; }

bool isBoardSquare(int square) { return square >= 0 && square < kSquareCount; }

bool isValidSlot(int slot) { return slot >= 0 && slot < kSlots; }

BoardPoint squarePosition(int square) {
    if (!isBoardSquare(square)) {
        std::fprintf(stderr, "board: no square %d (0..%d)\n", square, kSquareCount - 1);
        return kBoardCentre;
    }
    return layout().positions[square];
}

int startSquare(int slot) { return slotPath(slot).front(); }

int finishSquare(int slot) { return slotPath(slot).back(); }

bool isProtectedSquare(int square) {
    if (!isBoardSquare(square)) return false;
    if (square >= kCircuitSquares) {
        return (square - kCircuitSquares) % kSquaresPerHome == kHomeColumnSquares;
    }
    const int offset = square % kSquaresPerQuarter;
    return offset == 0 || offset == kStarOffset;
}

std::vector<int> protectedSquares() {
    std::vector<int> squares;
    for (int square = 0; square < kSquareCount; ++square) {
        if (isProtectedSquare(square)) squares.push_back(square);
    }
    return squares;
}

const std::array<int, kPathLength>& slotPath(int slot) {
    if (!isValidSlot(slot)) {
        std::fprintf(stderr, "board: no slot %d, using slot 0's path\n", slot);
        slot = 0;
    }
    return layout().paths[slot];
}

BoardPoint yardPosition(int slot, int pawn) {
    if (!isValidSlot(slot) || pawn < 0 || pawn >= kPawnsPerSeat) {
        std::fprintf(stderr, "board: no yard spot for slot %d pawn %d\n", slot, pawn);
        return kBoardCentre;
    }
    return layout().yards[slot][pawn];
}

}  // namespace parvanta
