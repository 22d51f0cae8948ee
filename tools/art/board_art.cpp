// parvanta-board-art: prints the board picture (web/art/board.svg) drawn from
// the rules' own board layout, so the picture and the squares pawns walk to
// can never disagree. Colours are the match controller's slot colours as laid
// out (rotation 0): slot 0 yellow, 1 green, 2 red, 3 blue.
//
//   parvanta-board-art > web/art/board.svg
//
// Everything is in board units (750 x 750, one cell = 50); the picture is
// turned and repainted per device by the match screen, not here.
#include <cmath>
#include <cstdio>
#include <string>

#include "match/match_controller.h"
#include "rules/board_layout.h"

namespace parvanta {
namespace {

constexpr float kHalfCell = kCellSize / 2.0f;
// A yard is a 6 x 6 block of cells in a corner; its white court is 4 x 4.
constexpr float kYardHalf = 3 * kCellSize;
constexpr float kCourtHalf = 2 * kCellSize;
constexpr float kYardSpotRadius = 30;
constexpr float kPi = 3.14159265f;

const char* const kLine = "#3a3350";
const char* const kBoardPaper = "#fbf6ea";
const char* const kStarSquare = "#e9e4d8";

std::string hex(Color c) {
    char text[8];
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// Slot colours as the match controller paints them at rotation 0.
struct SlotColours {
    std::string slot[kSlots];
};

SlotColours slotColours() {
    const MatchController defaults;
    return SlotColours{{hex(defaults.colorYellow), hex(defaults.colorGreen), hex(defaults.colorRed), hex(defaults.colorBlue)}};
}

// The slot whose path walks `square` in its home column or finish; -1 for the circuit.
int homeOwner(int square) {
    if (square < kCircuitSquares) return -1;
    return (square - kCircuitSquares) / kSquaresPerHome;
}

int startOwner(int square) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (startSquare(slot) == square) return slot;
    }
    return -1;
}

void printDefs() {
    // A five-pointed star (protected squares) and an arrow pointing up (the
    // direction of travel out of a start square), both centred on 0,0.
    std::printf("<defs>\n<path id=\"star\" d=\"");
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? 17.0f : 7.0f;
        const float angle = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        std::printf("%s%.1f %.1f", i == 0 ? "M" : "L", radius * std::cos(angle), radius * std::sin(angle));
    }
    std::printf("Z\"/>\n");
    std::printf("<path id=\"arrow\" d=\"M0 -17L14 0H6V16H-6V0H-14Z\"/>\n</defs>\n");
}

void printCell(BoardPoint at, const std::string& fill) {
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", at.x - kHalfCell, at.y - kHalfCell,
                kCellSize, kCellSize, fill.c_str());
}

BoardPoint yardCentre(int slot) {
    BoardPoint sum{0, 0};
    for (int pawn = 0; pawn < kPawnsPerSeat; ++pawn) {
        const BoardPoint spot = yardPosition(slot, pawn);
        sum.x += spot.x;
        sum.y += spot.y;
    }
    return BoardPoint{sum.x / kPawnsPerSeat, sum.y / kPawnsPerSeat};
}

void printYard(int slot, const std::string& colour) {
    const BoardPoint c = yardCentre(slot);
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                c.x - kYardHalf, c.y - kYardHalf, 2 * kYardHalf, 2 * kYardHalf, colour.c_str(), kLine);
    std::printf("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"22\" fill=\"#fff\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                c.x - kCourtHalf, c.y - kCourtHalf, 2 * kCourtHalf, 2 * kCourtHalf, kLine);
    for (int pawn = 0; pawn < kPawnsPerSeat; ++pawn) {
        const BoardPoint spot = yardPosition(slot, pawn);
        // An empty spot is a hollow in the seat's colour, never a disc that
        // could pass for a pawn waiting there.
        std::printf("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"#f1ede4\" stroke=\"%s\" stroke-width=\"6\"/>\n", spot.x,
                    spot.y, kYardSpotRadius - 3, colour.c_str());
        std::printf("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"#000\" stroke-width=\"3\" opacity=\".12\"/>\n",
                    spot.x, spot.y + 2, kYardSpotRadius - 9);
    }
}

// The centre area: one triangle per slot from the board's centre to the far
// edge of its finish cell, in the slot's colour.
void printCentre(const SlotColours& colours) {
    const float mid = kBoardSize / 2.0f;
    for (int slot = 0; slot < kSlots; ++slot) {
        const BoardPoint finish = squarePosition(finishSquare(slot));
        const float dx = finish.x - mid, dy = finish.y - mid;
        const float length = std::hypot(dx, dy);
        if (length < 1) continue;
        const float reach = length + kHalfCell;
        const float ux = dx / length, uy = dy / length;
        const BoardPoint edge{mid + ux * reach, mid + uy * reach};
        std::printf("<path d=\"M%g %gL%g %gL%g %gZ\" fill=\"%s\" stroke=\"%s\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n",
                    mid, mid, edge.x - uy * reach, edge.y + ux * reach, edge.x + uy * reach, edge.y - ux * reach,
                    colours.slot[slot].c_str(), kLine);
    }
    std::printf("<circle cx=\"%g\" cy=\"%g\" r=\"16\" fill=\"#fff\" stroke=\"%s\" stroke-width=\"2\"/>\n", mid, mid, kLine);
}

// Degrees that turn the up-pointing arrow towards `to` as seen from `from`.
float headingDegrees(BoardPoint from, BoardPoint to) {
    return std::atan2(to.x - from.x, from.y - to.y) * 180.0f / kPi;
}

void printSquares(const SlotColours& colours) {
    for (int square = 0; square < kBoardSquareCount; ++square) {
        const int home = homeOwner(square);
        if (home >= 0 && square == finishSquare(home)) continue;  // part of the centre area
        const int start = startOwner(square);
        const BoardPoint at = squarePosition(square);
        if (home >= 0) {
            printCell(at, colours.slot[home]);
        } else if (start >= 0) {
            printCell(at, colours.slot[start]);
            const BoardPoint next = squarePosition(slotPath(start)[1]);
            std::printf("<use href=\"#arrow\" fill=\"#fff\" transform=\"translate(%g %g) rotate(%g)\"/>\n", at.x, at.y,
                        headingDegrees(at, next));
        } else if (isProtectedSquare(square)) {
            printCell(at, kStarSquare);
            std::printf("<use href=\"#star\" fill=\"none\" stroke=\"%s\" stroke-width=\"2.5\" stroke-linejoin=\"round\" "
                        "transform=\"translate(%g %g)\"/>\n", kLine, at.x, at.y);
        } else {
            printCell(at, "#fff");
        }
    }
}

// Cell borders last, one outline per square, so every square reads as a tile
// whatever its fill.
void printGrid() {
    std::printf("<g fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\">\n", kLine);
    for (int square = 0; square < kBoardSquareCount; ++square) {
        const int home = homeOwner(square);
        if (home >= 0 && square == finishSquare(home)) continue;
        const BoardPoint at = squarePosition(square);
        std::printf("<rect x=\"%g\" y=\"%g\" width=\"%d\" height=\"%d\"/>\n", at.x - kHalfCell, at.y - kHalfCell, kCellSize,
                    kCellSize);
    }
    std::printf("</g>\n");
}

}  // namespace
}  // namespace parvanta

int main() {
    using namespace parvanta;
    const SlotColours colours = slotColours();
    std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" width=\"%d\" height=\"%d\">\n", kBoardSize,
                kBoardSize, kBoardSize, kBoardSize);
    printDefs();
    std::printf("<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", kBoardSize, kBoardSize, kBoardPaper);
    for (int slot = 0; slot < kSlots; ++slot) printYard(slot, colours.slot[slot]);
    printSquares(colours);
    printGrid();
    printCentre(colours);
    std::printf("<rect x=\"1.5\" y=\"1.5\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"%s\" stroke-width=\"3\"/>\n",
                kBoardSize - 3, kBoardSize - 3, kLine);
    std::printf("</svg>\n");
    return 0;
}
