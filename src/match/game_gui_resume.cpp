// Putting a match state on the screen as it stands: a saved running match
// resumed, or a test's position. Every pawn goes where the state has it, in
// its square's order of arrival, with its joint; the locks, panels' counts
// and the turn follow.
#include <algorithm>

#include "match/game_gui_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/player_object.h"
#include "player/game_manager.h"

namespace parvanta {

// The seats must agree in number, order and id before anything is touched, so a refused state
// leaves the match and the screen as they were.
bool GameGUIController::resumeMatch(MatchState state) {
    if (!hasMatch_ || state.seats.size() != playerObjects.size()) return false;
    for (std::size_t i = 0; i < state.seats.size(); ++i)
        if (state.seats[i].id != playerObjects[i]->id) return false;
    rebuildSquares(state);
    // The new lockstep object would come without the desync handler set during setup, so the
    // handler is carried over.
    auto onDesync = std::move(lockstep_.onDesync);
    lockstep_ = MatchLockstep(std::move(state), !isOfflineMatch());
    lockstep_.onDesync = std::move(onDesync);
    // Facts of the replaced state must not play on the new board. With showing_ cleared, a late
    // report from a dice or pawn is ignored too.
    facts_.clear();
    showing_ = Showing::Nothing;
    landingOpen_ = false;
    lander_ = nullptr;
    const MatchState& s = lockstep_.state();

    // Every pawn off its square first, then onto its square in order of arrival.
    struct Standing {
        std::uint32_t arrival;
        LudoPawnController* pawn;
    };
    std::vector<Standing> standing;
    std::vector<LudoPathObjectController*> touched;
    for (std::size_t i = 0; i < s.seats.size(); ++i) {
        PlayerObject& seat = *playerObjects[i];
        const SeatState& kept = s.seats[i];
        seat.canEnterHome = kept.canEnterHome;
        // The lock is shown only if this match locks homes and the seat has not yet earned its way
        // in.
        if (seat.homeLockObjects) seat.homeLockObjects->setActive(s.homeLock && !kept.canEnterHome);
        for (std::size_t p = 0; p < seat.pawns.size() && p < kept.pawns.size(); ++p) {
            LudoPawnController& pawn = *seat.pawns[p];
            // The old square is found through the old position, so the pawn must leave it before
            // currentPosition is overwritten below.
            if (pawn.currentPosition >= 0) {
                LudoPathObjectController* square = pawn.path[static_cast<std::size_t>(pawn.currentPosition)];
                square->RemovePawn(&pawn);
                touched.push_back(square);
            }
            pawn.showJoint(nullptr, false);
            pawn.currentPosition = kept.pawns[p].at;
            pawn.isOnBoard = pawn.currentPosition >= 0;
            pawn.rect->scale = pawn.initScale;
            if (pawn.currentPosition < 0) pawn.rect->position = pawn.initPosition;
            else standing.push_back({kept.pawns[p].arrival, &pawn});
        }
    }
    // Squares keep their pawns in the order they are added. Of two pawns with arrivals 7 and 3,
    // the one with 3 is added first, whichever seat it belongs to.
    std::sort(standing.begin(), standing.end(), [](const Standing& a, const Standing& b) { return a.arrival < b.arrival; });
    for (const Standing& st : standing) {
        LudoPathObjectController* square = st.pawn->path[static_cast<std::size_t>(st.pawn->currentPosition)];
        square->AddPawn(st.pawn);
        st.pawn->rect->position = square->element().position;
        touched.push_back(square);
    }
    for (std::size_t i = 0; i < s.seats.size(); ++i)
        for (std::size_t p = 0; p < s.seats[i].pawns.size(); ++p) {
            const PawnState& kept = s.seats[i].pawns[p];
            // Both pawns of a joint name each other, so only the main one shows it; otherwise the
            // joint would be set up twice.
            if (kept.partner != kNoPawn && kept.main)
                playerObjects[i]->pawns[p]->showJoint(playerObjects[i]->pawns[static_cast<std::size_t>(kept.partner)], true);
        }
    // Squares that were left are laid out as well as those now taken. One with a joint in front is
    // passed over, as the joint has placed its pawns.
    for (LudoPathObjectController* square : touched)
        if (square->pawns.empty() || !square->pawns.front()->pawnInJoint) layOutSquare(*square);
    currentPlayerIndex = s.current;
    // The shared game manager holds its own pointer to the current seat and must follow the index.
    GameManager::Instance().currentPlayer = playerObjects[static_cast<std::size_t>(s.current)];
    ActivePlayersInRoom = playingSeats(s);
    if (LudoGameController* rules = rulesController()) {
        rules->steps = s.roll;
        rules->Unhighlight();
    }
    return true;
}

}  // namespace parvanta
