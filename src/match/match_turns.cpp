// The turn cycle as the screen shows it: how a seat's turn starts (the local
// player's dice armed, a computer seat set thinking, another device's player
// waited for), how this device ends its own player's turns and its computer
// seats' turns, and what is set going when the screen has shown everything.
#include "match/ludo_game_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/match_controller.h"
#include "match/player_object.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rules/match_rules.h"

namespace parvanta {

void MatchController::setTurn() {
    const PlayerObject* current = shownPlayer();
    if (!current) return;
    if (current->id == myId_) {
        if (rules_) rules_->setMyTurn();
        timers_.start(playerObjects_, current);
    } else if (current->isBot) {
        engine().playSound(opponentTurnSound);
        timers_.start(playerObjects_, current);
        if (rules_) rules_->computerTurn();
    } else {
        engine().playSound(opponentTurnSound);
        timers_.start(playerObjects_, current);
    }
}

void MatchController::sendFinishTurn() {
    if (standings_.resultsShown() || standings_.playing() < 2) return;
    const PlayerObject* current = shownPlayer();
    if (current && current->isBot) {
        computerDelay();
        return;
    }
    // Only the device whose player holds the turn may end it; a late timed
    // call from a turn already over must not end someone else's.
    if (shownSeat() != myIndex_) {
        logWarning("A turn end arrived while seat " + std::to_string(shownSeat()) + " plays; ignored");
        return;
    }
    endLocalTurn(InputKind::EndTurn);
}

void MatchController::turnTimedOut() {
    if (standings_.resultsShown() || standings_.playing() < 2 || shownSeat() != myIndex_) return;
    endLocalTurn(InputKind::Timeout);
}

void MatchController::endLocalTurn(InputKind kind) {
    const bool applied = applyLocal({kind, myIndex_}, [this] { link_.announceTurnEnd(myIndex_); });
    if (!applied) return;
    if (rules_) rules_->setOpponentTurn();
}

void MatchController::computerDelay() {
    if (standings_.resultsShown() || !hasMatch()) return;
    applyLocal({InputKind::EndTurn, link_.state().current});
}

void MatchController::finishMe() {
    if (!hasMatch()) return;
    const MatchState& state = link_.state();
    if (myIndex_ < static_cast<int>(state.seats.size()) && state.seats[static_cast<std::size_t>(myIndex_)].status == SeatStatus::Playing)
        applyLocal({InputKind::Finish, myIndex_});
}

// Nothing is left to show: whoever plays next is set going: the computer
// seat's next step, the local player's move without a choice, or the end of
// his turn a second after it is over.
void MatchController::driveIdle() {
    if (!hasMatch() || standings_.resultsShown()) return;
    const MatchState& state = link_.state();
    if (rules_) rules_->walkPace = 1.0f;
    if (state.phase == TurnPhase::Waiting || state.phase == TurnPhase::Finished) return;
    const SeatState& seat = state.seats[static_cast<std::size_t>(state.current)];
    if (seat.computer) {
        if (rules_) rules_->computerTurn();
        return;
    }
    if (state.current != myIndex_) return;  // that player's device plays him
    if (state.phase == TurnPhase::Move) {
        // No real choice: the move is made for him, and announced.
        if (const int only = onlyChoice(state); only != kNoPawn)
            playerObjects_[static_cast<std::size_t>(state.current)]->pawns[static_cast<std::size_t>(only)]->makeMove();
        return;
    }
    if (state.phase == TurnPhase::Over && localEndFor_ != state.inputs) {
        localEndFor_ = state.inputs;
        after(1.0, [this, at = state.inputs] {
            if (link_.state().inputs == at) sendFinishTurn();
        });
    }
}

}  // namespace parvanta
