#include "board_check.h"

#include <map>
#include <set>

#include "match/player_object.h"
#include "player/game_modes.h"
#include "rules/board_layout.h"
#include "rules/ludo_path_object_controller.h"
#include "rules/ludo_pawn_controller.h"

namespace parvanta::sim {
namespace {

std::string pawnName(int seat, int index) {
    return "seat " + std::to_string(seat) + " pawn " + std::to_string(index);
}

std::string squareName(const LudoPathObjectController* square) {
    return "square " + std::to_string(square ? square->squareNumber : -1);
}

// Where a pawn is by its own account: its path's square, or null in the yard.
const LudoPathObjectController* ownSquare(const LudoPawnController& pawn) {
    if (pawn.currentPosition < 0 || pawn.currentPosition >= static_cast<int>(pawn.path.size())) return nullptr;
    return pawn.path[static_cast<std::size_t>(pawn.currentPosition)];
}

struct PawnPlace {
    int seat;
    int index;
    std::vector<const LudoPathObjectController*> listedOn;
};

std::string checkJoint(const LudoPawnController& pawn, const std::string& name) {
    const LudoPawnController* partner = pawn.pawnInJoint;
    if (!partner) return pawn.mainInJoint ? name + " is main of a joint without a partner" : "";
    if (partner == &pawn) return name + " is in a joint with itself";
    if (partner->pawnInJoint != &pawn) return name + " points to a joint partner that does not point back";
    if (partner->playerIndex != pawn.playerIndex) return name + " is in a joint with another seat's pawn";
    if (partner->mainInJoint == pawn.mainInJoint) return name + " and its partner are both main or both not";
    if (!pawn.walking() && !partner->walking() && ownSquare(pawn) != ownSquare(*partner))
        return name + " and its joint partner stand on different squares";
    return "";
}

}  // namespace

std::string checkBoard(const Seats& seats) {
    std::map<const LudoPawnController*, PawnPlace> places;
    std::set<const LudoPathObjectController*> squares;
    for (std::size_t seat = 0; seat < seats.size(); ++seat) {
        const int s = static_cast<int>(seat);
        if (!seats[seat]) return "seat " + std::to_string(s) + " is missing";
        const auto& pawns = seats[seat]->pawns;
        if (pawns.size() != static_cast<std::size_t>(kPawnsPerSeat))
            return "seat " + std::to_string(s) + " has " + std::to_string(pawns.size()) + " pawns";
        for (std::size_t index = 0; index < pawns.size(); ++index) {
            const LudoPawnController* pawn = pawns[index];
            const std::string name = pawnName(s, static_cast<int>(index));
            if (!pawn) return name + " is missing";
            if (!places.emplace(pawn, PawnPlace{s, static_cast<int>(index), {}}).second)
                return name + " belongs to two seats or slots";
            if (pawn->playerIndex != s) return name + " says it belongs to seat " + std::to_string(pawn->playerIndex);
            if (pawn->path.empty()) return name + " has no path";
            if (pawn->currentPosition < -1 || pawn->currentPosition > pawn->lastIndex())
                return name + " is at path index " + std::to_string(pawn->currentPosition) + ", outside its path";
            squares.insert(pawn->path.begin(), pawn->path.end());
        }
    }
    for (const LudoPathObjectController* square : squares) {
        if (!square) return "a path holds a missing square";
        for (const LudoPawnController* pawn : square->pawns) {
            auto found = places.find(pawn);
            if (found == places.end()) return squareName(square) + " lists a pawn of no seat";
            found->second.listedOn.push_back(square);
        }
    }
    for (const auto& [pawn, place] : places) {
        const std::string name = pawnName(place.seat, place.index);
        const LudoPathObjectController* own = ownSquare(*pawn);
        if (place.listedOn.size() > 1)
            return name + " is listed on " + squareName(place.listedOn[0]) + " and on " + squareName(place.listedOn[1]);
        if (place.listedOn.size() == 1 && own != place.listedOn[0] && !pawn->walking()) {
            if (!own) return name + " is in its yard but listed on " + squareName(place.listedOn[0]);
            return name + " is at " + squareName(own) + " (index " + std::to_string(pawn->currentPosition) +
                   ") but listed on " + squareName(place.listedOn[0]);
        }
        if (place.listedOn.empty() && own && !pawn->walking())
            return name + " is at " + squareName(own) + " (index " + std::to_string(pawn->currentPosition) +
                   ") but on no square's list: lost";
        if (std::string joint = checkJoint(*pawn, name); !joint.empty()) return joint;
    }
    return "";
}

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
    if (winnerSeat < 0 || winnerSeat >= static_cast<int>(seats.size()) || !seats[winnerSeat]) return "";
    const int needed = start.mode == static_cast<int>(MyGameMode::Quick) ? 1 : kPawnsPerSeat;
    int home = 0;
    for (const LudoPawnController* pawn : seats[winnerSeat]->pawns)
        if (pawn && pawn->finished()) ++home;
    if (home >= needed) return "";
    return "seat " + std::to_string(winnerSeat) + " is placed first with " + std::to_string(home) +
           " pawns home, " + std::to_string(needed) + " needed";
}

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
