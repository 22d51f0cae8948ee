// A canonical fingerprint of where a match stands: every seat's id and pawn
// path indices in seat order, and the seats' places. Devices of one room run
// the same rules on the same messages, so at any moment where they have all
// applied the same messages (the results window, above all) they must hold
// the same digest; two that differ have fallen out of step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvanta {

struct MatchState;

struct BoardSnapshot {
    struct Seat {
        std::string id;
        std::vector<int> pawnPositions;  // path index per pawn, -1 in the yard
        int place = 0;                   // 1 = first, 0 while it has none
    };
    std::vector<Seat> seats;  // in seat order
};

// Reads a match state's seats, pawns and places.
BoardSnapshot snapshotBoard(const MatchState& state);

// The snapshot as one line of text, e.g.
// "A:-1,3,57,57@1|B_BOT1:0,-1,-1,-1@2", the same on every device that agrees.
std::string canonicalBoardText(const BoardSnapshot& snapshot);

// FNV-1a of the canonical text, for short reports (digestHex writes it);
// compare the texts when the cost does not matter.
std::uint64_t boardDigest(const BoardSnapshot& snapshot);

}  // namespace parvanta
