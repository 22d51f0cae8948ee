// Where a match stands, as plain values: no engine, no screen, no clock.
//
// Every device of a room holds the same MatchState after the same inputs
// (match_apply.h): the seats in id order, every pawn's path index and joint,
// the home locks, the turn, the dice, the places and the computer seats'
// script position. Nothing here depends on which device holds it: each seat
// walks the path of its quarter of the board, numbered as the device of
// seat 0 sees the table; a device turns the board for its own screen
// (the view's slots are these quarters turned).
//
// The square lists (who stands where, in order of arrival) and the movable
// pawns of the roll being played are caches of the pawns' positions, arrival
// stamps and the roll, kept in step by every change and rebuilt by
// restoreMatchState; they are never serialized.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/board_layout.h"
#include "rules/game_modes.h"

namespace parvanta {

constexpr int kMaxSeats = 4;
constexpr int kNoPawn = -1;
constexpr int kLastPathIndex = kPathLength - 1;  // the finish square

enum class SeatStatus : std::uint8_t { Playing, Placed, Gone };

// What the match waits for next.
enum class TurnPhase : std::uint8_t {
    Waiting,   // the first turn has not begun
    Roll,      // the current seat rolls
    Move,      // the current seat chooses a pawn for its roll
    Over,      // the current seat's turn is done and waits to be passed on
    Finished,  // nobody plays any more
};

struct PawnState {
    int at = -1;                 // path index; -1 in the yard
    int partner = kNoPawn;       // the other pawn of its joint
    bool main = false;           // the joint's main pawn: the one that arrived last
    std::uint32_t arrival = 0;   // when it arrived where it stands
};

struct SeatState {
    std::string id;
    bool computer = false;
    int quarter = 0;  // the board quarter its path starts in (board_layout's slot)
    SeatStatus status = SeatStatus::Playing;
    int place = 0;    // 1 = first; 0 until placed
    bool canEnterHome = false;
    int finishedPawns = 0;
    std::array<PawnState, kPawnsPerSeat> pawns{};
};

// The computer seats' shared script: dice values and thinking delays, read
// through botCounter with the delays' length as the modulus.
struct ComputerScript {
    std::vector<int> dice;
    std::vector<float> delays;
};

// Pawns standing on one board square, in order of arrival (seat * 4 + pawn).
struct SquareList {
    std::uint8_t count = 0;
    std::array<std::uint8_t, kMaxSeats * kPawnsPerSeat> pawns{};
};

struct MatchState {
    MyGameMode mode = MyGameMode::Classic;
    bool homeLock = false;  // a seat must capture before it enters its home stretch
    int fee = 0;
    std::vector<SeatState> seats;
    int current = 0;
    TurnPhase phase = TurnPhase::Waiting;
    int roll = 0;            // the number being played
    int sixes = 0;           // sixes in a row in this turn
    bool extraRoll = false;  // the current seat has earned another roll
    int botCounter = 0;
    ComputerScript script;
    int turn = 0;            // turns passed on so far
    int placed = 0;          // seats placed so far
    std::uint32_t arrivals = 0;
    std::int64_t inputs = 0;  // inputs applied so far

    std::array<SquareList, kBoardSquareCount> squares{};  // cache, see above
    std::uint8_t movable = 0;  // cache: the current seat's movable pawns while it chooses (bit p: pawn p)
};

// A new match before its first turn. `ids` in seat order (sorted), `computer`
// alongside; a seat count other than 2..4 gives a state with those seats and
// quarters 0.. in order.
MatchState newMatchState(MyGameMode mode, int fee, const std::vector<std::string>& ids,
                         const std::vector<bool>& computer, int firstSeat, ComputerScript script);

// Board quarters of the seats, as the device of seat 0 seats them: two seats
// sit opposite each other, three leave the quarter after the last empty.
std::vector<int> seatQuarters(int seatCount);

int playingSeats(const MatchState& state);
int pawnsNeeded(MyGameMode mode);  // home to finish: 4, or 1 in Quick

// The board square of a seat's path index (-1 in the yard): board_layout's
// slotPath for the seat's quarter, worked out rather than looked up, since
// the rules ask it for every square a move passes.
inline int squareOf(const SeatState& seat, int pathIndex) {
    if (pathIndex < 0 || pathIndex >= kPathLength) return -1;
    if (pathIndex < kHomeStretchStart) return (seat.quarter * kSquaresPerQuarter + pathIndex) % kCircuitSquares;
    return kCircuitSquares + seat.quarter * kSquaresPerHome + (pathIndex - kHomeStretchStart);
}

// Rebuilds the caches (square lists, movable pawns) from the pawns.
void rebuildSquares(MatchState& state);

}  // namespace parvanta
