/*
 * Cross-checks a Ludo board's separate records of the same facts: each pawn's path index, the
 * squares' lists of pawns, the joint links, and the journal's start and move reports. boardSquares
 * gathers the squares once, and checkBoard places the pawns by those squares' lists and compares
 * the result with the pawns' own indexes. The checks return at the first fault, because later
 * steps rely on what earlier ones have proved, such as a pointer not being null. Nothing here
 * changes the board or keeps state between calls.
 */
#include "board_check.h"

#include <algorithm>

#include "match/player_object.h"
#include "rules/game_modes.h"
#include "rules/board_layout.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"

namespace parvanta::sim {
namespace {

std::string pawnName(int seat, int index) {
    return "seat " + std::to_string(seat) + " pawn " + std::to_string(index);
}

// A null square prints as -1, so a fault text can name it without reading it. describeBoard cuts
// this text by length, so the prefix has to stay seven characters long.
std::string squareName(const LudoPathObjectController* square) {
    return "square " + std::to_string(square ? square->squareNumber : -1);
}

// Where a pawn is by its own account: its path's square, or null in the yard.
const LudoPathObjectController* ownSquare(const LudoPawnController& pawn) {
    // An index past the end gives null too, because describeBoard calls this without checking the
    // range first.
    if (pawn.currentPosition < 0 || pawn.currentPosition >= static_cast<int>(pawn.path.size())) return nullptr;
    return pawn.path[static_cast<std::size_t>(pawn.currentPosition)];
}

// Where the squares' lists put one pawn. The check runs after every frame
// with news, so it keeps to flat arrays and builds texts only for a fault.
struct PawnPlace {
    const LudoPawnController* pawn;
    int seat;
    int index;
    // Counts each listing, even beyond the two that listedOn can hold: 0 is on no list, 1 is
    // normal on the board, 2 or more is a fault.
    int listed = 0;
    const LudoPathObjectController* listedOn[2] = {nullptr, nullptr};
};

// The order of the tests matters: a pawn linked to itself would pass the back-link test, so it is
// caught before it. The back-link test also rules out chains: if A points to B and B to C, A is
// reported. Squares are compared only when both pawns are at rest.
std::string checkJoint(const LudoPawnController& pawn, int seat, int index) {
    const LudoPawnController* partner = pawn.pawnInJoint;
    const char* fault = nullptr;
    if (!partner) fault = pawn.mainInJoint ? " is main of a joint without a partner" : nullptr;
    else if (partner == &pawn) fault = " is in a joint with itself";
    else if (partner->pawnInJoint != &pawn) fault = " points to a joint partner that does not point back";
    else if (partner->playerIndex != pawn.playerIndex) fault = " is in a joint with another seat's pawn";
    else if (partner->mainInJoint == pawn.mainInJoint) fault = " and its partner are both main or both not";
    else if (!pawn.walking() && !partner->walking() && ownSquare(pawn) != ownSquare(*partner))
        fault = " and its joint partner stand on different squares";
    return fault ? pawnName(seat, index) + fault : "";
}

}  // namespace

BoardSquares boardSquares(const Seats& seats) {
    BoardSquares board;
    for (const auto& seat : seats) {
        if (!seat) continue;
        for (const LudoPawnController* pawn : seat->pawns) {
            if (!pawn) continue;
            // Keeps only the address of the path's storage, one per pawn, in the order in which
            // checkBoard fills its places: with four pawns a seat, pawn 2 of seat 1 is entry 1 * 4
            // + 2 = 6 in both.
            board.paths.push_back(pawn->path.data());
            board.squares.insert(board.squares.end(), pawn->path.begin(), pawn->path.end());
        }
    }
    // Shared squares lie on several paths: keep each one once.
    std::sort(board.squares.begin(), board.squares.end());
    // unique drops only equal neighbours, hence the sort by address. A null square survives as one
    // entry, which checkBoard then reports.
    board.squares.erase(std::unique(board.squares.begin(), board.squares.end()), board.squares.end());
    return board;
}

// Works in three passes: pawns into places, the squares' lists onto places, then each place
// against its pawn's own index. `known` has to come from a complete board of the same match, since
// boardSquares skips null pawns and its paths would then be shifted against places.
std::string checkBoard(const Seats& seats, const BoardSquares* known) {
    std::vector<PawnPlace> places;
    places.reserve(seats.size() * kPawnsPerSeat);
    for (std::size_t seat = 0; seat < seats.size(); ++seat) {
        const int s = static_cast<int>(seat);
        if (!seats[seat]) return "seat " + std::to_string(s) + " is missing";
        const auto& pawns = seats[seat]->pawns;
        if (pawns.size() != static_cast<std::size_t>(kPawnsPerSeat))
            return "seat " + std::to_string(s) + " has " + std::to_string(pawns.size()) + " pawns";
        for (std::size_t index = 0; index < pawns.size(); ++index) {
            const LudoPawnController* pawn = pawns[index];
            const int i = static_cast<int>(index);
            if (!pawn) return pawnName(s, i) + " is missing";
            // A pawn held in two slots would have all its listings counted on its first place,
            // leaving the second to look lost, so doubles are caught before the lists are read.
            for (const PawnPlace& known : places)
                if (known.pawn == pawn) return pawnName(s, i) + " belongs to two seats or slots";
            places.push_back(PawnPlace{pawn, s, i});
            if (pawn->playerIndex != s)
                return pawnName(s, i) + " says it belongs to seat " + std::to_string(pawn->playerIndex);
            if (pawn->path.empty()) return pawnName(s, i) + " has no path";
            // Index -1 is the yard. Once this test has passed, a null from ownSquare in the last
            // pass means just that.
            if (pawn->currentPosition < -1 || pawn->currentPosition > pawn->lastIndex())
                return pawnName(s, i) + " is at path index " + std::to_string(pawn->currentPosition) +
                       ", outside its path";
            // This pawn is already in places, so its entry is size() - 1, and the size test keeps
            // that in range. Addresses are compared, not squares: a path whose storage was
            // replaced counts as changed even if it holds the same squares.
            if (known && (places.size() > known->paths.size() || known->paths[places.size() - 1] != pawn->path.data()))
                return pawnName(s, i) + " walks another path than at the start of the match";
        }
    }
    // Worked out only after the first pass has shown that no seat or pawn is missing; with `known`
    // given it stays empty.
    const BoardSquares fresh = known ? BoardSquares{} : boardSquares(seats);
    for (const LudoPathObjectController* square : (known ? known : &fresh)->squares) {
        if (!square) return "a path holds a missing square";
        for (const LudoPawnController* pawn : square->pawns) {
            // Matches by address alone, so a listed pointer that belongs to no seat is reported
            // without being read.
            auto found = std::find_if(places.begin(), places.end(), [pawn](const PawnPlace& p) { return p.pawn == pawn; });
            if (found == places.end()) return squareName(square) + " lists a pawn of no seat";
            // A third listing is counted but not stored, as listedOn has room for two.
            if (found->listed < 2) found->listedOn[found->listed] = square;
            ++found->listed;
        }
    }
    for (const PawnPlace& place : places) {
        const LudoPawnController& pawn = *place.pawn;
        const LudoPathObjectController* own = ownSquare(pawn);
        // Holds for walking pawns as well, unlike the two tests below. A pawn listed twice on one
        // square is caught here too.
        if (place.listed > 1)
            return pawnName(place.seat, place.index) + " is listed on " + squareName(place.listedOn[0]) + " and on " +
                   squareName(place.listedOn[1]);
        // A walking pawn is let off: its index already names the square it set out for, while a
        // list may still have it elsewhere.
        if (place.listed == 1 && own != place.listedOn[0] && !pawn.walking()) {
            if (!own) return pawnName(place.seat, place.index) + " is in its yard but listed on " + squareName(place.listedOn[0]);
            return pawnName(place.seat, place.index) + " is at " + squareName(own) + " (index " +
                   std::to_string(pawn.currentPosition) + ") but listed on " + squareName(place.listedOn[0]);
        }
        if (place.listed == 0 && own && !pawn.walking())
            return pawnName(place.seat, place.index) + " is at " + squareName(own) + " (index " +
                   std::to_string(pawn.currentPosition) + ") but on no square's list: lost";
        if (std::string joint = checkJoint(pawn, place.seat, place.index); !joint.empty()) return joint;
    }
    return "";
}

// Squares are compared by number, since the announcement carries numbers and not pointers. Every
// pawn of a seat is held against the seat's one announced path.
std::string checkStart(const MatchStart& start, const Seats& seats) {
    if (start.seats.size() != seats.size())
        return "the match start names " + std::to_string(start.seats.size()) + " seats, the board has " +
               std::to_string(seats.size());
    for (std::size_t seat = 0; seat < seats.size(); ++seat) {
        const std::string name = "seat " + std::to_string(seat);
        if (!seats[seat]) return name + " is missing";
        if (start.seats[seat].id != seats[seat]->id)
            return name + " is " + seats[seat]->id + " on the board but " + start.seats[seat].id + " at the start";
        for (const LudoPawnController* pawn : seats[seat]->pawns) {
            if (!pawn || pawn->path.size() != start.seats[seat].pathSquares.size())
                return name + ": a pawn's path differs from the path announced at the start";
            for (std::size_t i = 0; i < pawn->path.size(); ++i)
                if (!pawn->path[i] || pawn->path[i]->squareNumber != start.seats[seat].pathSquares[i])
                    return name + ": path index " + std::to_string(i) + " is " + squareName(pawn->path[i]) +
                           " on the board but square " + std::to_string(start.seats[seat].pathSquares[i]) +
                           " at the start";
        }
    }
    return "";
}

// Seat, pawn and index range are settled before the path is indexed. The path's squares are read
// without a null test, so the caller needs a board on which none is missing.
std::string checkMove(const MatchEvent& move, const Seats& seats) {
    if (move.seat < 0 || move.seat >= static_cast<int>(seats.size()) || !seats[move.seat])
        return "a move names seat " + std::to_string(move.seat);
    const auto& pawns = seats[move.seat]->pawns;
    if (move.pawn < 0 || move.pawn >= static_cast<int>(pawns.size()) || !pawns[move.pawn])
        return "a move names " + pawnName(move.seat, move.pawn);
    const LudoPawnController& pawn = *pawns[move.pawn];
    const std::string name = pawnName(move.seat, move.pawn);
    if (move.to < 0 || move.to > pawn.lastIndex())
        return name + " is reported moving to index " + std::to_string(move.to) + ", outside its path";
    // Leaving the yard, -1 to 0, passes. With `to` inside the path and `from` below it, `from` is
    // either negative or a valid index further down.
    if (move.from >= move.to) return name + " is reported moving from index " + std::to_string(move.from) +
                                     " back or not at all to " + std::to_string(move.to);
    if (pawn.path[move.to]->squareNumber != move.toSquare)
        return name + " is reported moving to square " + std::to_string(move.toSquare) + " but index " +
               std::to_string(move.to) + " is " + squareName(pawn.path[move.to]);
    if (move.from >= 0 && pawn.path[move.from]->squareNumber != move.fromSquare)
        return name + " is reported leaving square " + std::to_string(move.fromSquare) + " but index " +
               std::to_string(move.from) + " is " + squareName(pawn.path[move.from]);
    // Checked at the end of the move's frame: no walk lands that early, so
    // the pawn still holds the index it set out for.
    if (pawn.currentPosition != move.to)
        return name + " is reported moving to index " + std::to_string(move.to) + " but is at index " +
               std::to_string(pawn.currentPosition);
    return "";
}

std::string checkWinner(const MatchStart& start, int winnerSeat, const Seats& seats) {
    // With no winner, or a seat not on the board, there are no pawns to count and the check
    // passes.
    if (winnerSeat < 0 || winnerSeat >= static_cast<int>(seats.size()) || !seats[winnerSeat]) return "";
    // One pawn home is enough in Quick (1 >= 1); in any other mode three are too few (3 < 4).
    const int needed = start.mode == static_cast<int>(MyGameMode::Quick) ? 1 : kPawnsPerSeat;
    int home = 0;
    for (const LudoPawnController* pawn : seats[winnerSeat]->pawns)
        if (pawn && pawn->finished()) ++home;
    if (home >= needed) return "";
    return "seat " + std::to_string(winnerSeat) + " is placed first with " + std::to_string(home) +
           " pawns home, " + std::to_string(needed) + " needed";
}

// Assumes no check has passed: a null seat is left out and a null pawn printed as missing, so a
// faulty board can still be described.
std::string describeBoard(const Seats& seats) {
    std::string text;
    for (std::size_t seat = 0; seat < seats.size(); ++seat) {
        if (!seats[seat]) continue;
        const PlayerObject& player = *seats[seat];
        text += "seat " + std::to_string(seat) + " " + player.id + (player.canEnterHome ? " home open:" : " home locked:");
        for (const LudoPawnController* pawn : player.pawns) {
            if (!pawn) {
                text += " missing";
                continue;
            }
            text += ' ';
            // substr(7) cuts "square " off, so index 12 on square 38 prints as "12/38". An index
            // beyond the path prints -1 as its square.
            if (pawn->currentPosition < 0) text += "yard";
            else text += std::to_string(pawn->currentPosition) + "/" + squareName(ownSquare(*pawn)).substr(7);
            if (pawn->walking()) text += '*';
            if (pawn->pawnInJoint) text += '+';
        }
        text += '\n';
    }
    return text;
}

}  // namespace parvanta::sim
