/*
 * Carries a turn from a rolled number to a pawn's move or the end of the turn.
 * HighlightPawnsToMove gathers the movable pawns in botPawns, then finishes the turn, moves at
 * once, scores the choices of a computer seat or waits for the player. Computer seats start in
 * BotTurn, whose timer leads to RollDiceWithDelay, and botCounter is their shared place in the
 * script. Messages from other devices go through OnEvent to the match controller's queue, and
 * ApplyMessage checks them before it changes the board. Handling a roll needs the gUIController
 * that start looks up.
 */
#include "rules/ludo_game_controller.h"

#include "match/game_gui_controller.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/game_manager.h"
#include "rules/game_dice_controller.h"
#include "rules/ludo_path_object_controller.h"
#include "rules/ludo_pawn_controller.h"
#include "rules/match_codes.h"

namespace parvanta {

void LudoGameController::awake() {
    GameManager::Instance().miniGame = this;
    if (auto* client = Device::current().find<RealtimeClient>()) client->addCallbackTarget(this);
}

void LudoGameController::start() {
    if (GameGui) gUIController = GameGui->get<GameGUIController>();
}

// Takes back both registrations of awake, so that neither the client nor the game manager keeps a
// pointer to a destroyed controller. miniGame is cleared only if it still names this one.
void LudoGameController::onDestroy() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->removeCallbackTarget(this);
    GameManager& gm = GameManager::Instance();
    if (gm.miniGame == this) gm.miniGame = nullptr;
}

void LudoGameController::HighlightPawnsToMove(int /*player*/, int rolled) {
    GameManager& gm = GameManager::Instance();
    botPawns.clear();
    gUIController->restartTimer();
    steps = rolled;
    // nextShotPossible is true after a first or second six and false after a third or any other
    // number. Rolls of 6, 6, 4 count 1, 2 and back to 0; the count also restarts when a turn
    // begins, so sixes do not add up across turns.
    if (rolled == 6) {
        nextShotPossible = true;
        if (++SixStepsCount == 3) {
            // The third six in a row forfeits the move and the turn.
            nextShotPossible = false;
            after(1.0, [this] { sendFinishTurnWithDelay(); });
            return;
        }
    } else {
        nextShotPossible = false;
        SixStepsCount = 0;
    }
    PlayerObject& seat = *gm.currentPlayer;
    for (LudoPawnController* pawn : seat.pawns)
        if (pawn->CheckIfCanMove(rolled)) botPawns.push_back(pawn);

    auto& journal = Device::current().state<MatchJournal>();
    // The event is built only while someone listens. It is recorded before the empty check, so a
    // roll with no movable pawn is recorded too, with an empty list; a third six has already
    // returned and leaves no such event.
    if (journal.listening()) {
        MatchEvent event{.kind = MatchEventKind::Movable, .time = engine().now(), .seat = gUIController->currentPlayerIndex, .value = rolled};
        for (const auto* pawn : botPawns) event.pawns.push_back(pawn->index);
        journal.record(event);
    }

    // With nothing to move, the timers stop and the turn ends a second later.
    if (botPawns.empty()) {
        gUIController->PauseTimers();
        after(1.0, [this] { sendFinishTurnWithDelay(); });
        return;
    }
    // A move without a choice skips the scripted delay, so for a computer seat it leaves
    // botCounter as it was.
    auto moveAtOnce = [&](LudoPawnController* pawn) {
        if (seat.isBot) movePawn(pawn, false);
        else pawn->MakeMove();
    };
    if (botPawns.size() == 1) {
        moveAtOnce(botPawns.front());
        return;
    }
    LudoPawnController* last = botPawns.back();
    // When last is the main pawn of the joint, its partner is moved instead, so the same pawn of
    // the pair is picked whichever way round they were collected.
    if (botPawns.size() == 2 && last->pawnInJoint) {
        // Both movable pawns are one joint: no real choice.
        moveAtOnce(last->mainInJoint ? last->pawnInJoint : last);
        return;
    }
    if (!seat.isBot) return;  // the player taps one of the highlighted pawns
    LudoPawnController* best = nullptr;
    int bestScore = INT32_MIN;
    for (LudoPawnController* pawn : botPawns) {
        const int score = pawn->GetMoveScore(rolled);
        // The strict comparison lets the earlier pawn win a tie: scores 5, 9, 9 choose the second
        // pawn. Devices that play the same script need the same choice here.
        if (score > bestScore) {
            bestScore = score;
            best = pawn;
        }
    }
    movePawn(best, true);
}

void LudoGameController::Unhighlight() {
    for (const auto* set : {&Pawns1, &Pawns2, &Pawns3, &Pawns4})
        for (LudoPawnController* pawn : *set) pawn->Highlight(false);
}

void LudoGameController::setMyTurn() {
    SixStepsCount = 0;
    GameManager::Instance().diceShot = false;
    if (!dice.empty() && dice[0])
        if (auto* mine = dice[0]->get<GameDiceController>()) mine->EnableShot();
}

void LudoGameController::setOpponentTurn() {
    SixStepsCount = 0;
    GameManager::Instance().diceShot = false;
    if (!dice.empty() && dice[0])
        if (auto* mine = dice[0]->get<GameDiceController>()) mine->DisableShot();
    Unhighlight();
}

void LudoGameController::CheckShot() { logError("CheckShot is not supported"); }

// Reads the entry after botCounter and wraps at the end: with 5 delays, a counter of 4 reads entry
// 0. An empty list gives two seconds.
float LudoGameController::scriptedDelay() const {
    const auto& delays = GameManager::Instance().botDelays;
    if (delays.empty()) return 2.0f;
    return delays[static_cast<std::size_t>(botCounter + 1) % delays.size()];
}

void LudoGameController::BotTurn(bool first) {
    if (first) SixStepsCount = 0;
    // The delay is read before the counter steps and the dice value after it. Starting from
    // botCounter 0 with 5 delays, the wait uses entry 1 and the roll entry 2. Changing this order
    // on one device would put it out of step with the others.
    const float delay = scriptedDelay();
    after(delay, [this] { RollDiceWithDelay(); });
    ++botCounter;
}

void LudoGameController::RollDiceWithDelay() {
    GameManager& gm = GameManager::Instance();
    // This runs from a timer, so the current seat is looked up now and may be missing.
    if (!gm.currentPlayer || !gm.currentPlayer->dice) return;
    int value = 1;
    if (gm.botDiceValues.empty() || gm.botDelays.empty()) {
        logError("No computer-move script: the computer seat rolls 1");
    } else {
        // Both lists are read with the delays' length, as every device does.
        const std::size_t at = static_cast<std::size_t>(botCounter + 1) % gm.botDelays.size();
        // A dice list shorter than the delays gives 1 for the entries it lacks: with 5 delays and
        // 3 values, entry 4 rolls 1.
        value = at < gm.botDiceValues.size() ? gm.botDiceValues[at] : 1;
    }
    if (auto* seatDice = gm.currentPlayer->dice->get<GameDiceController>()) seatDice->RollDiceBot(value);
}

void LudoGameController::movePawn(LudoPawnController* pawn, bool delay) {
    if (!delay) {
        pawn->MakeMovePC();
        return;
    }
    after(scriptedDelay(), [this, pawn] {
        // The counter steps when the wait ends, not when the move is chosen, so until then
        // scriptedDelay still reads the same entry.
        ++botCounter;
        pawn->MakeMovePC();
    });
}

void LudoGameController::sendFinishTurnWithDelay() { gUIController->SendFinishTurn(); }

// Null for a seat or pawn number out of range, negative ones included, because the numbers come
// straight from received messages.
LudoPawnController* LudoGameController::seatPawn(int seat, int pawn) const {
    const auto& seats = GameManager::Instance().playerObjects;
    if (seat < 0 || seat >= static_cast<int>(seats.size())) return nullptr;
    const auto& pawns = seats[seat]->pawns;
    if (pawn < 0 || pawn >= static_cast<int>(pawns.size())) return nullptr;
    return pawns[pawn];
}

void LudoGameController::OnEvent(const RealtimeEvent& event) {
    switch (event.code) {
        case code(EnumGame::DiceRoll):
        case code(EnumGame::PawnMove):
        case code(EnumGame::PawnRemove):
            if (gUIController) gUIController->queueRemote(event);
            else ApplyMessage(event);
            return;
        default: return;
    }
}

// True while any pawn walks or any die rolls; empty dice slots are skipped.
bool LudoGameController::animating() const {
    for (const auto* set : {&Pawns1, &Pawns2, &Pawns3, &Pawns4})
        for (const LudoPawnController* pawn : *set)
            if (pawn->walking()) return true;
    for (const Element* slotDice : dice)
        if (const auto* d = slotDice ? slotDice->get<GameDiceController>() : nullptr; d && d->rolling()) return true;
    return false;
}

void LudoGameController::ApplyMessage(const RealtimeEvent& event) {
    const auto& seats = GameManager::Instance().playerObjects;
    switch (event.code) {
        case code(EnumGame::DiceRoll): {
            // The fields are the rolled number, then the seat. Both are checked before the seat is
            // used as an index.
            const auto fields = numberFields(event.payload, 2);
            if (!fields || (*fields)[0] < 1 || (*fields)[0] > 6 || (*fields)[1] < 0 || (*fields)[1] >= static_cast<int>(seats.size()) ||
                !seats[(*fields)[1]]->dice) {
                logWarning("DiceRoll ignored: malformed or names no seat");
                return;
            }
            gUIController->PauseTimers();
            steps = (*fields)[0];
            if (auto* seatDice = seats[(*fields)[1]]->dice->get<GameDiceController>()) seatDice->RollDiceStart(steps);
            return;
        }
        case code(EnumGame::PawnMove): {
            const auto fields = numberFields(event.payload, 3);
            // The fields are pawn, seat and rolled number, so they are swapped for seatPawn.
            LudoPawnController* pawn = fields ? seatPawn((*fields)[1], (*fields)[0]) : nullptr;
            const int value = fields ? (*fields)[2] : 0;
            if (!pawn || value < 1 || value > 6) {
                logWarning("PawnMove ignored: malformed or names no pawn");
                return;
            }
            // Moves are not judged again, but one that cannot be walked at all
            // (out of the yard without a 6, past the finish, a pawn still
            // walking) would break the board: it is refused.
            const int walked = pawn->pawnInJoint ? value / 2 : value;
            if (pawn->walking() || (pawn->currentPosition == -1 && value != 6) ||
                (pawn->currentPosition >= 0 && pawn->currentPosition + walked > pawn->lastIndex()) || walked == 0) {
                logWarning("PawnMove ignored: the move cannot be walked on this board");
                return;
            }
            steps = value;
            pawn->MakeMovePC();
            return;
        }
        case code(EnumGame::PawnRemove): {
            const auto fields = numberFields(event.payload, 2);
            // Here the seat comes first and the pawn second, the reverse of PawnMove.
            LudoPawnController* pawn = fields ? seatPawn((*fields)[0], (*fields)[1]) : nullptr;
            if (!pawn) {
                logWarning("PawnRemove ignored: malformed or names no pawn");
                return;
            }
            // A pawn in the yard has position -1 and so no square to leave. One standing on the
            // path is taken off its square first, and the square is then laid out again for the
            // pawns that remain.
            if (pawn->currentPosition >= 0 && !pawn->walking()) {
                auto& square = *pawn->path[pawn->currentPosition];
                square.RemovePawn(pawn);
                layOutSquare(square);
            }
            pawn->GoToInitPosition(false);
            return;
        }
        default: return;
    }
}

}  // namespace parvanta
