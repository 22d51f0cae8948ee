/*
 * Connects the match controller with the dice and pawns on the screen. Rolls and moves arriving as
 * realtime events are range-checked and handed over as match inputs, while a computer seat's steps
 * are applied locally after their scripted delay. Without matchController, which start looks up,
 * events and computer turns return early. A delayed step is tied to the input count in stepFor_
 * and drops itself if the match has moved on meanwhile.
 */
#include "match/ludo_game_controller.h"

#include "match/game_dice_controller.h"
#include "match/match_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "wire/match_codes.h"
#include "rules/match_rules.h"

namespace parvanta {

void LudoGameController::awake() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->addCallbackTarget(this);
}

void LudoGameController::start() {
    if (matchElement) matchController = matchElement->get<MatchController>();
}

void LudoGameController::onDestroy() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->removeCallbackTarget(this);
}

// botPawns is filled for whichever seat is shown, though only the local seat's pawns light up.
// With movable 5 (binary 101) the pawns with index 0 and 2 are picked. When no player is shown,
// steps is still updated and botPawns stays empty.
void LudoGameController::highlightPawnsToMove(int /*player*/, int rolled, std::uint8_t movable) {
    botPawns.clear();
    steps = rolled;
    const PlayerObject* current = matchController ? matchController->shownPlayer() : nullptr;
    if (!current) return;
    for (LudoPawnController* pawn : current->pawns)
        if (movable & (1u << pawn->index)) botPawns.push_back(pawn);
    // Only the local player taps: nobody else's pawns light up here.
    if (matchController && matchController->shownSeat() == matchController->myIndex()) {
        for (LudoPawnController* pawn : botPawns) pawn->showHighlight(true);
        // The keyboard goes on from the die to the first pawn that can move.
        if (!botPawns.empty() && botPawns.front()->rect) engine().focus(*botPawns.front()->rect);
    }
}

// Goes over all four pawn sets, not just botPawns, so a highlight left from an earlier roll is
// cleared too.
void LudoGameController::unhighlight() {
    for (const auto* set : {&Pawns1, &Pawns2, &Pawns3, &Pawns4})
        for (LudoPawnController* pawn : *set) pawn->showHighlight(false);
}

void LudoGameController::setMyTurn() {
    if (!dice.empty() && dice[0])
        if (auto* mine = dice[0]->get<GameDiceController>()) mine->enableShot();
}

void LudoGameController::setOpponentTurn() {
    if (!dice.empty() && dice[0])
        if (auto* mine = dice[0]->get<GameDiceController>()) mine->disableShot();
    unhighlight();
}

// True while the match's input count is the one computerTurn scheduled for: with stepFor_ at 12
// and the match at 13, the step is stale.
bool LudoGameController::stepStillDue() const {
    return matchController && matchController->hasMatch() && matchController->matchState().inputs == stepFor_;
}

void LudoGameController::computerTurn() {
    if (!matchController || !matchController->hasMatch() || !matchController->caughtUp()) return;
    const MatchState& state = matchController->matchState();
    ComputerStep step;
    // One step per state of the match: a second call for the same state
    // (its roll earned, then the screen idle) schedules nothing more.
    if (stepFor_ == state.inputs || !nextComputerStep(state, step)) return;
    // Set before the switch because movePawn may act at once, and its stepStillDue check compares
    // against this value.
    stepFor_ = state.inputs;
    switch (step.input.kind) {
        case InputKind::ComputerRoll:
            after(step.delay, [this] { rollDiceWithDelay(); });
            return;
        case InputKind::ComputerMove:
            // The match state makes the computer's choice when the move is applied.
            movePawn(nullptr, step.delay > 0);
            return;
        case InputKind::EndTurn:
            after(step.delay, [this] { sendFinishTurnWithDelay(); });
            return;
        default: return;
    }
}

void LudoGameController::rollDiceWithDelay() {
    if (!stepStillDue()) return;  // the match went on without waiting for the screen
    matchController->applyLocal({InputKind::ComputerRoll, matchController->matchState().current});
}

// Without a delay the move is applied inside this call. Otherwise the due check and the current
// seat are read when the timer fires, not when it is set.
void LudoGameController::movePawn(LudoPawnController* /*pawn*/, bool delay) {
    auto moveNow = [this] {
        if (!stepStillDue()) return;
        matchController->applyLocal({InputKind::ComputerMove, matchController->matchState().current});
    };
    if (!delay) {
        moveNow();
        return;
    }
    after(scriptedDelay(matchController->matchState()), moveNow);
}

void LudoGameController::sendFinishTurnWithDelay() {
    if (!stepStillDue()) return;
    matchController->sendFinishTurn();
}

void LudoGameController::onEvent(const RealtimeEvent& event) {
    if (!matchController) return;
    const auto& seats = matchController->seats();
    const int count = static_cast<int>(seats.size());
    switch (event.code) {
        case code(EnumGame::DiceRoll): {
            const auto fields = numberFields(event.payload, 2);
            if (!fields || (*fields)[0] < 1 || (*fields)[0] > 6 || (*fields)[1] < 0 || (*fields)[1] >= count) {
                logWarning("DiceRoll ignored: malformed or names no seat");
                return;
            }
            // The payload holds value then seat, the input seat, pawn, value: 6 and 2 become seat
            // 2, no pawn (-1), value 6.
            matchController->receiveRemote(event, {InputKind::Roll, (*fields)[1], -1, (*fields)[0]});
            return;
        }
        case code(EnumGame::PawnMove): {
            const auto fields = numberFields(event.payload, 3);
            // The fields are pawn, seat and value. While there are no seats count is 0, so every
            // seat number is refused.
            if (!fields || (*fields)[1] < 0 || (*fields)[1] >= count || (*fields)[0] < 0 || (*fields)[0] > 3 ||
                (*fields)[2] < 1 || (*fields)[2] > 6) {
                logWarning("PawnMove ignored: malformed or names no pawn");
                return;
            }
            matchController->receiveRemote(event, {InputKind::Move, (*fields)[1], (*fields)[0], (*fields)[2]});
            return;
        }
        case code(EnumGame::PawnRemove):
            // No device sends it; taken from the network it would let anyone
            // send any pawn home.
            logWarning("PawnRemove ignored: the match moves pawns by its rules only");
            return;
        default: return;
    }
}

}  // namespace parvanta
