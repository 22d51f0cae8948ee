// The rules as pure questions about a MatchState: may a pawn move, what is
// a move worth to a computer seat, which pawn would it choose. Nothing here
// changes the state (match_apply.h does).
#pragma once

#include <cstdint>

#include "rules/match_input.h"
#include "rules/match_state.h"

namespace parvanta {

// Whether seat's pawn may move `roll` squares (halved for a joint). With
// lockHolds the seat's home lock is applied as it stands; without, a lock
// that holds a seat in a true deadlock opens (seatDeadlockedAtLock).
bool canMove(const MatchState& state, int seat, int pawn, int roll, bool lockHolds = false);

// The current seat's pawns that may move `roll`, as a bit mask (bit p: pawn p).
std::uint8_t movablePawns(const MatchState& state, int roll);

// A seat whose home is locked opens it only in a true deadlock: no pawn in
// its yard, and every pawn on the board waits at the lock or behind the
// seat's own joint, so that no roll can ever move it while the lock holds.
// A pawn held by another seat's joint does not count: that joint can move
// away. Without this, two such seats would hold a match for ever.
bool seatDeadlockedAtLock(const MatchState& state, int seat);

// A computer seat's value of moving the pawn (the highest wins).
int moveScore(const MatchState& state, int seat, int pawn, int roll);

// The one move the current seat has for its roll, made without a choice:
// a single movable pawn, or the two pawns of one joint (moved through its
// non-main pawn). kNoPawn when there is a real choice or nothing may move.
int onlyChoice(const MatchState& state);

// The pawn the current computer seat moves: the only choice, else the
// highest score, the first of equal scores in pawn order.
int computerChoice(const MatchState& state);

// The input the current computer seat makes next, and how long it thinks
// first (its scripted delay; 0 for a move without a choice, 1 s before its
// turn is passed on). False when the match does not wait for a computer seat.
struct ComputerStep {
    MatchInput input;
    double delay = 0;
};
bool nextComputerStep(const MatchState& state, ComputerStep& step);

// The scripted delay a computer seat waits now (entry botCounter + 1).
float scriptedDelay(const MatchState& state);

}  // namespace parvanta
