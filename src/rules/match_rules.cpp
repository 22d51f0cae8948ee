/*
 * Decides whether a pawn may move and, from that, what a computer seat does next. mayMove is the
 * one move check: canMove, movablePawns and seatDeadlockedAtLock ask it with different flags, and
 * it asks seatDeadlockedAtLock in turn when a locked home stops a pawn. The choice functions read
 * state.phase, state.movable and state.roll, so the mask must already belong to that roll.
 * nextComputerStep turns the phase into an input and a delay.
 */
#include "rules/match_rules.h"

#include <algorithm>
#include <climits>

namespace parvanta {
namespace {

// A ref packs a pawn as seat * kPawnsPerSeat + pawn, the form rebuildSquares puts into the square
// lists; division gives the seat back and the remainder the pawn.
int seatOfRef(std::uint8_t ref) { return ref / kPawnsPerSeat; }
int pawnOfRef(std::uint8_t ref) { return ref % kPawnsPerSeat; }

const PawnState& pawnOf(const MatchState& state, std::uint8_t ref) {
    return state.seats[static_cast<std::size_t>(seatOfRef(ref))].pawns[static_cast<std::size_t>(pawnOfRef(ref))];
}

// A square as one seat sees it: every pawn on it, or only its own pawns
// (when asking whether the seat could move were every other seat gone).
struct SquareView {
    int count = 0;
    // Stays -1 when the view holds no pawn.
    int firstSeat = -1;
    bool firstInJoint = false;
};

SquareView viewSquare(const MatchState& state, int square, int onlySeat) {
    SquareView view;
    const SquareList& list = state.squares[static_cast<std::size_t>(square)];
    if (onlySeat < 0) {
        if (list.count == 0) return view;
        const std::uint8_t first = list.pawns[0];
        // Only the first pawn is looked at, so the order of the list, earliest arrival first after
        // rebuildSquares, decides what the square counts as.
        return {list.count, seatOfRef(first), pawnOf(state, first).partner != kNoPawn};
    }
    for (int i = 0; i < list.count; ++i) {
        const std::uint8_t ref = list.pawns[static_cast<std::size_t>(i)];
        if (onlySeat >= 0 && seatOfRef(ref) != onlySeat) continue;
        // The first pawn that passes the filter sets the view. A square holding pawns of seats 1,
        // 0, 0 seen by seat 0 alone gives count 2 and firstSeat 0.
        if (view.count++ == 0) {
            view.firstSeat = seatOfRef(ref);
            view.firstInJoint = pawnOf(state, ref).partner != kNoPawn;
        }
    }
    return view;
}

// The move check in its fixed order. With ownOnly the board holds only the
// seat's own pawns; with lockHolds a locked home stays locked.
// `deadlock` keeps seatDeadlockedAtLock's answer across the pawns of one
// question (-1: not asked yet).
bool mayMove(const MatchState& state, int seatIndex, int pawnIndex, int roll, bool lockHolds, bool ownOnly, int* deadlock = nullptr) {
    const SeatState& seat = state.seats[static_cast<std::size_t>(seatIndex)];
    const PawnState& pawn = seat.pawns[static_cast<std::size_t>(pawnIndex)];
    // A pawn in the yard comes out on a 6 only. This must come first, as the steps below need a
    // place on the path.
    if (pawn.at == -1) return roll == 6;
    const bool inJoint = pawn.partner != kNoPawn;
    int steps = roll;
    if (inJoint) {
        // A joint walks half the roll, so odd rolls cannot move it: a 4 walks 2 squares, a 3 is
        // refused.
        if (steps % 2 != 0) return false;
        steps /= 2;
    }
    const int only = ownOnly ? seatIndex : -1;
    const int target = pawn.at + steps;
    // Landing on a joint: only a joint of another seat may, and captures it.
    if (target < kPathLength) {
        const SquareView there = viewSquare(state, squareOf(seat, target), only);
        // The answer is final here: the walk below would take the same joint for a block and
        // refuse the capture.
        if (there.count == 2 && there.firstInJoint) return inJoint && there.firstSeat != seatIndex;
    }
    // A joint blocks every pawn that would pass or land on it, its own too.
    const int last = std::min(pawn.at + steps, kPathLength - 1);
    // The walk starts one square ahead, so a joint does not block itself, and last is cut to the
    // path's end so that squareOf is not asked beyond it.
    for (int at = pawn.at + 1; at <= last; ++at) {
        const int square = squareOf(seat, at);
        // Fewer than two pawns in the full list cannot make a joint in either view, which saves
        // building the view.
        if (state.squares[static_cast<std::size_t>(square)].count < 2) continue;
        const SquareView there = viewSquare(state, square, only);
        if (there.count > 1 && there.firstInJoint) return false;
    }
    // The end must be reached by exact count; a roll that overshoots it is refused, not shortened.
    if (pawn.at == kLastPathIndex || target > kLastPathIndex) return false;
    if (target > kPathLength - 7 && state.homeLock && !seat.canEnterHome) {
        if (lockHolds) return false;
        // The recursion stops after one level, because seatDeadlockedAtLock calls back with
        // lockHolds set and so returns at the line above.
        if (!deadlock) return seatDeadlockedAtLock(state, seatIndex);
        if (*deadlock < 0) *deadlock = seatDeadlockedAtLock(state, seatIndex) ? 1 : 0;
        return *deadlock == 1;
    }
    return true;
}

}  // namespace

bool seatDeadlockedAtLock(const MatchState& state, int seatIndex) {
    if (seatIndex < 0 || seatIndex >= static_cast<int>(state.seats.size())) return false;
    // Tries all six rolls for each unfinished pawn with the lock applied and only the seat's own
    // pawns on the board; one possible move disproves the deadlock.
    const SeatState& seat = state.seats[static_cast<std::size_t>(seatIndex)];
    for (int p = 0; p < kPawnsPerSeat; ++p) {
        const int at = seat.pawns[static_cast<std::size_t>(p)].at;
        if (at == -1) return false;  // it can come out on a 6 and go round
        // Finished pawns are skipped, so a seat with all pawns at the end also gets true.
        if (at == kLastPathIndex) continue;
        for (int roll = 1; roll <= 6; ++roll)
            if (mayMove(state, seatIndex, p, roll, true, true)) return false;
    }
    return true;
}

bool canMove(const MatchState& state, int seat, int pawn, int roll, bool lockHolds) {
    if (seat < 0 || seat >= static_cast<int>(state.seats.size()) || pawn < 0 || pawn >= kPawnsPerSeat) return false;
    // Passes no cache, so a pawn stopped by the lock costs a fresh deadlock scan on each call;
    // movablePawns shares one answer instead.
    return mayMove(state, seat, pawn, roll, lockHolds, false);
}

std::uint8_t movablePawns(const MatchState& state, int roll) {
    std::uint8_t mask = 0;
    if (state.current < 0 || state.current >= static_cast<int>(state.seats.size())) return mask;
    // The deadlock answer depends on the seat and not on the pawn or roll, so the first pawn that
    // needs it fills this in for the rest.
    int deadlock = -1;
    for (int p = 0; p < kPawnsPerSeat; ++p)
        if (mayMove(state, state.current, p, roll, false, false, &deadlock)) mask |= static_cast<std::uint8_t>(1u << p);
    return mask;
}

int moveScore(const MatchState& state, int seatIndex, int pawnIndex, int roll) {
    // The tests run in order and the first that fits sets the score, so their order is part of the
    // rule. Legality is not checked here; computerChoice passes only pawns from the movable mask.
    const SeatState& seat = state.seats[static_cast<std::size_t>(seatIndex)];
    const PawnState& pawn = seat.pawns[static_cast<std::size_t>(pawnIndex)];
    if (pawn.at == -1) return roll == 6 ? 300 : 0;
    if (state.mode == MyGameMode::Quick && state.seats[static_cast<std::size_t>(state.current)].canEnterHome) return 500;
    int steps = roll;
    if (pawn.partner != kNoPawn) steps /= 2;
    const int target = pawn.at + steps;
    if (target == kLastPathIndex) return 1000;
    if (target > kLastPathIndex) return 0;
    const int here = squareOf(seat, pawn.at);
    const int there = squareOf(seat, target);
    // Tested before the pawns on the target, so stepping onto a protected square scores 400 even
    // where one of the seat's own pawns already stands.
    if (!isProtectedSquare(here) && isProtectedSquare(there)) return 400;
    const SquareList& list = state.squares[static_cast<std::size_t>(there)];
    // The moving pawn's own ref, left out below so that it is not taken for a companion on the
    // target.
    const std::uint8_t self = static_cast<std::uint8_t>(seatIndex * kPawnsPerSeat + pawnIndex);
    for (int i = 0; i < list.count; ++i)
        if (list.pawns[static_cast<std::size_t>(i)] != self && seatOfRef(list.pawns[static_cast<std::size_t>(i)]) == seatIndex) return 700;
    for (int i = 0; i < list.count; ++i)
        if (seatOfRef(list.pawns[static_cast<std::size_t>(i)]) != seatIndex) return 500;
    // Leaving protection for an empty unprotected square scores below an ordinary step, but the
    // pawn can still be chosen if nothing scores higher.
    if (isProtectedSquare(here)) return -100;
    return 0;
}

int onlyChoice(const MatchState& state) {
    if (state.phase != TurnPhase::Move) return kNoPawn;
    const std::uint8_t mask = state.movable;
    int count = 0, last = kNoPawn;
    for (int p = 0; p < kPawnsPerSeat; ++p)
        if (mask & (1u << p)) ++count, last = p;
    if (count == 1) return last;
    // With an empty mask last is no valid index, so pawn 0 is looked up instead; count is 0 then
    // and the test below fails.
    const PawnState& lastPawn = state.seats[static_cast<std::size_t>(state.current)].pawns[static_cast<std::size_t>(last < 0 ? 0 : last)];
    // Both movable pawns are one joint: no real choice.
    if (count == 2 && lastPawn.partner != kNoPawn) return lastPawn.main ? lastPawn.partner : last;
    return kNoPawn;
}

int computerChoice(const MatchState& state) {
    if (state.phase != TurnPhase::Move) return kNoPawn;
    if (const int only = onlyChoice(state); only != kNoPawn) return only;
    const std::uint8_t mask = state.movable;
    // Starts below any score, so a lone candidate at -100 still wins.
    int best = kNoPawn, bestScore = INT_MIN;
    for (int p = 0; p < kPawnsPerSeat; ++p) {
        if (!(mask & (1u << p))) continue;
        const int score = moveScore(state, state.current, p, state.roll);
        if (score > bestScore) best = p, bestScore = score;
    }
    return best;
}

float scriptedDelay(const MatchState& state) {
    const auto& delays = state.script.delays;
    if (delays.empty()) return 2.0f;
    // The list is used as a ring: with 5 delays and botCounter 4, the index is 5 % 5 = 0.
    return delays[static_cast<std::size_t>(state.botCounter + 1) % delays.size()];
}

bool nextComputerStep(const MatchState& state, ComputerStep& step) {
    if (state.current < 0 || state.current >= static_cast<int>(state.seats.size())) return false;
    const SeatState& seat = state.seats[static_cast<std::size_t>(state.current)];
    // step is left untouched whenever the result is false, so callers must test the result before
    // reading it.
    if (!seat.computer || seat.status != SeatStatus::Playing) return false;
    switch (state.phase) {
        case TurnPhase::Roll:
            step = {{InputKind::ComputerRoll, state.current}, scriptedDelay(state)};
            return true;
        case TurnPhase::Move:
            step = {{InputKind::ComputerMove, state.current}, onlyChoice(state) == kNoPawn ? scriptedDelay(state) : 0.0};
            return true;
        case TurnPhase::Over:
            step = {{InputKind::EndTurn, state.current}, 1.0};
            return true;
        case TurnPhase::Waiting:
        case TurnPhase::Finished: return false;
    }
    return false;
}

}  // namespace parvanta
