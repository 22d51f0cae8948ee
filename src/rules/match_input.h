// What can happen to a match (inputs) and what it came to (facts).
//
// An input is one decision or event: a roll, a choice of pawn, the end of a
// turn, a seat leaving or being placed. Inputs come from a tap, a timer, a
// computer seat's script or a received message; applied in the same order
// they give the same facts on every device. Facts are what the screen shows
// and the journal records, in the order they became true.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvanta {

enum class InputKind : std::uint8_t {
    Begin,         // the first turn starts
    Roll,          // seat rolled value (a player's roll)
    ComputerRoll,  // the current computer seat rolls its scripted value
    Move,          // seat moves pawn on its roll of value (before a joint's halving)
    ComputerMove,  // the current computer seat moves its chosen pawn
    EndTurn,       // seat's turn ends (its own device says so)
    Timeout,       // seat's turn timer ran out
    Leave,         // seat left the room
    Finish,        // seat is placed (its own device says so, or it is the last one playing)
};

struct MatchInput {
    InputKind kind = InputKind::Begin;
    int seat = -1;
    int pawn = -1;
    int value = 0;
};

enum class FactKind : std::uint8_t {
    TurnPassed,      // seat (-1 before the first turn) -> otherSeat
    Rolled,          // seat, value
    Movable,         // seat, value, pawnMask (empty when nothing may move)
    Moved,           // seat, pawn, value (squares walked, 0 out of the yard), from, to, otherPawn (joint partner)
    Captured,        // seat, pawn (capturer), otherSeat, otherPawn (captured), to (path index of the capturer)
    JointFormed,     // seat, pawn (main), otherPawn, to
    JointDissolved,  // seat, pawn, otherPawn, to
    Home,            // seat, pawn; value = the seat's finished pawns
    ExtraRoll,       // seat rolls again
    TurnOver,        // seat's turn is done; value: 0 after a move, 1 nothing could move, 2 third six
    Placed,          // seat, place
    Gone,            // seat
    MatchOver,
};

enum class TurnOverReason : int { Moved = 0, NothingMovable = 1, ThirdSix = 2 };

struct MatchFact {
    FactKind kind = FactKind::TurnPassed;
    int seat = -1;
    int pawn = -1;
    int value = 0;
    int from = -1, to = -1;
    int otherSeat = -1, otherPawn = -1;
    int place = 0;
    std::uint8_t pawnMask = 0;  // Movable: bit p set when pawn p may move
    int playing = 0;            // seats still playing after this fact
    std::int64_t input = 0;     // number of the input that gave it (1, 2, ...)
};

using MatchFacts = std::vector<MatchFact>;

std::vector<int> pawnsOf(std::uint8_t mask);

const char* inputKindName(InputKind kind);
std::string describeInput(const MatchInput& input);

}  // namespace parvanta
