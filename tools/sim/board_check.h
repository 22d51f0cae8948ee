// The simulator's invariants on the board itself, read from the seats'
// pawns and the squares they stand on: every seat keeps its four pawns, every
// pawn at rest on the board is listed on exactly the square its path index
// names and on no other, none is lost or doubled, joints pair two pawns of
// one seat both ways. Each check returns an empty text when all holds, or
// one line saying what does not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "match/match_journal.h"

namespace parvanta {
class LudoPathObjectController;
class PlayerObject;
}

namespace parvanta::sim {

using Seats = std::vector<std::shared_ptr<PlayerObject>>;

// The squares of a match's board: every square on some seat's path, once.
// They stay the same for a whole match, so a watcher works them out once.
struct BoardSquares {
    std::vector<const LudoPathObjectController*> squares;
    std::vector<const LudoPathObjectController* const*> paths;  // each pawn's path, seat by seat
};
BoardSquares boardSquares(const Seats& seats);

// With `known`, the squares worked out at the start of the match (the check
// then also makes sure no pawn's path has changed since).
std::string checkBoard(const Seats& seats, const BoardSquares* known = nullptr);

// The seats and paths announced at the start are the ones on the board.
std::string checkStart(const MatchStart& start, const Seats& seats);

// A reported move left its pawn where the report says.
std::string checkMove(const MatchEvent& move, const Seats& seats);

// At the results window: the seat placed first has all the pawns its mode
// needs at home (4, or 1 in Quick) unless it was placed as the last one
// playing.
std::string checkWinner(const MatchStart& start, int winnerSeat, const Seats& seats);

// One line per seat: its id, whether its home is open, and where each pawn
// is ("yard", or path index/board square, "*" when walking, "+" in a joint).
std::string describeBoard(const Seats& seats);

}  // namespace parvanta::sim
