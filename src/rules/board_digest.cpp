/*
 * Reduces a match state to a comparable fingerprint in three steps: snapshotBoard copies the
 * compared fields, canonicalBoardText writes them as text, and boardDigest hashes that text. Seat
 * and pawn order carry through to the hash, so the same positions in another order give another
 * digest.
 */
#include "rules/board_digest.h"

#include "rules/fnv1a.h"
#include "rules/match_state.h"

namespace parvanta {

BoardSnapshot snapshotBoard(const MatchState& state) {
    BoardSnapshot snapshot;
    snapshot.seats.reserve(state.seats.size());
    for (const SeatState& kept : state.seats) {
        BoardSnapshot::Seat seat;
        seat.id = kept.id;
        for (const PawnState& pawn : kept.pawns) seat.pawnPositions.push_back(pawn.at);
        seat.place = kept.place;
        snapshot.seats.push_back(std::move(seat));
    }
    return snapshot;
}

std::string canonicalBoardText(const BoardSnapshot& snapshot) {
    std::string text;
    for (std::size_t index = 0; index < snapshot.seats.size(); ++index) {
        const BoardSnapshot::Seat& seat = snapshot.seats[index];
        if (index) text += '|';
        text += seat.id;
        text += ':';
        // The commas keep numbers apart: without them, positions 1,23 and 12,3 would both read
        // 123. A seat without pawns still gives its id and place, as in "A:@0".
        for (std::size_t pawn = 0; pawn < seat.pawnPositions.size(); ++pawn) {
            if (pawn) text += ',';
            text += std::to_string(seat.pawnPositions[pawn]);
        }
        text += '@';
        text += std::to_string(seat.place);
    }
    return text;
}

std::uint64_t boardDigest(const BoardSnapshot& snapshot) {
    Fnv1a fnv;
    fnv.mix(canonicalBoardText(snapshot));
    return fnv.value();
}

}  // namespace parvanta
