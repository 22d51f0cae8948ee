// Showing the match: every fact the match state gives, in order, with its
// animation and sound, and the journal line it makes. A roll holds the next
// facts until its dice stops; a move until its pawns have walked. When
// nothing is left to show, whoever plays next is set going: the computer
// seat's next step, the local player's move without a choice, or the end of
// his turn a second after it is over.
#include <algorithm>

#include "match/game_dice_controller.h"
#include "match/game_gui_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/game_manager.h"
#include "rules/match_rules.h"

namespace parvanta {
namespace {

// Walks and rolls while the screen is a turn or more behind the match.
constexpr float kCatchUpPace = 0.25f;

// An event recorded while nobody listens to the journal is dropped here, so the callers need no
// check of their own.
void record(MatchEvent event) {
    auto& journal = Device::current().state<MatchJournal>();
    if (!journal.listening()) return;
    journal.record(event);
}

// These three kinds tell what a move did on the square it ended on. They are shown while that
// landing is still open; a fact of another kind closes it first.
bool isLandingFact(FactKind kind) {
    return kind == FactKind::Captured || kind == FactKind::JointFormed || kind == FactKind::JointDissolved;
}

}  // namespace

LudoGameController* GameGUIController::rulesController() const { return rules_; }

// The order matters: a refused input returns false before anything is announced, and an accepted
// one is announced before its facts reach the screen. Inputs that had to wait for this one are
// drained into the same list, so their facts are queued behind its own.
bool GameGUIController::applyLocal(const MatchInput& input, const std::function<void()>& announce) {
    if (!hasMatch_) return false;
    // The scratch list is empty again before any input its facts lead to.
    if (!lockstep_.applyLocal(input, scratch_)) return false;
    if (announce) announce();
    lockstep_.drain(scratch_);  // received inputs that waited for this one
    takeFacts(scratch_);
    return true;
}

// An empty queue is not enough: the last fact taken from it may still be playing as a roll or a
// walk.
bool GameGUIController::caughtUp() const { return facts_.empty() && showing_ == Showing::Nothing; }

void GameGUIController::takeFacts(MatchFacts& facts) {
    facts_.insert(facts_.end(), facts.begin(), facts.end());
    // Emptied before present(), because showing these facts can end in driveIdle(), which may
    // apply another input through the same list.
    facts.clear();
    present();
}

// Decides the pace of a roll or walk. If the fact shown has input 12 and a TurnPassed with input
// 13 is queued, the screen is behind; a TurnPassed that also has input 12 does not count, as it
// comes from the same input.
bool GameGUIController::behindByATurn(const MatchFact& shown) const {
    // A turn passed by a later input is waiting to be shown.
    return std::any_of(facts_.begin(), facts_.end(),
                       [&shown](const MatchFact& f) { return f.kind == FactKind::TurnPassed && f.input != shown.input; });
}

// Shows queued facts until one starts a roll or a walk. That fact sets showing_ and so ends the
// loop; rollShown() or pawnArrived() clears it later and calls back in. Facts without an animation
// pass straight through in one call.
void GameGUIController::present() {
    if (presenting_) return;  // the loop below goes on with what was added
    presenting_ = true;
    while (showing_ == Showing::Nothing && !facts_.empty()) {
        // A copy, since the fact leaves the queue before it is shown and showing it may add others
        // to the queue.
        const MatchFact fact = facts_.front();
        facts_.pop_front();
        // The captures and joints of a move must be on the screen before its square is laid out,
        // so the landing is settled at the first fact that is not one of them.
        if (landingOpen_ && !isLandingFact(fact.kind)) settleLanding();
        showFact(fact);
    }
    if (showing_ == Showing::Nothing && landingOpen_) settleLanding();
    // Cleared before driveIdle(): an input applied from there calls present() again, which would
    // return at once and leave the new facts waiting if the flag were still set.
    presenting_ = false;
    if (caughtUp()) driveIdle();
}

void GameGUIController::showFact(const MatchFact& fact) {
    LudoGameController* rules = rulesController();
    const int seats = static_cast<int>(playerObjects.size());
    // A seat number past the end of the list would be used as an index below. Such a fact is
    // dropped without holding the ones behind it.
    if (fact.seat >= seats || fact.otherSeat >= seats) return;
    switch (fact.kind) {
        case FactKind::TurnPassed:
            record({.kind = MatchEventKind::TurnPassed, .time = engine().now(), .seat = fact.seat, .otherSeat = fact.otherSeat});
            // The index changes before SetTurn() is called, so that the turn is set for the seat
            // that plays next and not for the one that ended.
            currentPlayerIndex = fact.otherSeat;
            SetTurn();
            return;
        case FactKind::Rolled: {
            if (rules) {
                rules->steps = fact.value;
                rules->walkPace = behindByATurn(fact) ? kCatchUpPace : 1.0f;
            }
            PlayerObject& seat = *playerObjects[static_cast<std::size_t>(fact.seat)];
            auto* dice = seat.dice ? seat.dice->get<GameDiceController>() : nullptr;
            // Without a dice there is nothing that could report the end of the roll. Returning
            // before showing_ is set lets the next facts go on.
            if (!dice) return;
            // Set before the dice starts, because rollShown() ignores a report that comes while no
            // roll is being shown.
            showing_ = Showing::Roll;
            if (seat.isBot) {
                dice->RollDiceBot(fact.value);
            } else {
                PauseTimers();
                dice->RollDiceStart(fact.value);
            }
            return;
        }
        case FactKind::Movable: {
            restartTimer();
            MatchEvent event{.kind = MatchEventKind::Movable, .time = engine().now(), .seat = fact.seat, .value = fact.value};
            event.pawns = pawnsOf(fact.pawnMask);
            record(event);
            if (rules) rules->HighlightPawnsToMove(1, fact.value, fact.pawnMask);
            // An empty mask means that no pawn can move, so the ring started above is stopped
            // again.
            if (fact.pawnMask == 0) PauseTimers();
            return;
        }
        case FactKind::TurnOver: return;  // its end is set going when the screen is idle
        case FactKind::Moved: showMoved(fact); return;
        case FactKind::Captured:
        case FactKind::JointFormed:
        case FactKind::JointDissolved: showLanding(fact); return;
        case FactKind::Home: {
            PlayerObject& seat = *playerObjects[static_cast<std::size_t>(fact.seat)];
            LudoPawnController& pawn = *seat.pawns[static_cast<std::size_t>(fact.pawn)];
            engine().playSound(pawn.inHomeSound);
            record({.kind = MatchEventKind::PawnHome, .time = engine().now(), .seat = fact.seat, .pawn = fact.pawn});
            if (fact.seat == myIndex || seat.isBot)
                if (Element* celebration = rules ? rules->homeFinishCelebrtn : nullptr) {
                    // Switched off, moved and switched on again, so that a celebration still
                    // active from an earlier pawn starts afresh at this one.
                    celebration->setActive(false);
                    celebration->position = pawn.rect->position;
                    celebration->setActive(true);
                }
            return;
        }
        case FactKind::ExtraRoll: {
            PlayerObject& seat = *playerObjects[static_cast<std::size_t>(fact.seat)];
            if (fact.seat != myIndex && !seat.isBot) return;  // that player's device rolls again
            if (auto* dice = seat.dice ? seat.dice->get<GameDiceController>() : nullptr) dice->EnableShot();
            restartTimer();
            return;
        }
        case FactKind::Placed: showPlaced(fact); return;
        case FactKind::Gone: showGone(fact); return;
        case FactKind::MatchOver:
            StopTimers();
            ShowGameFinishWindow();
            return;
    }
}

// Starts the walk of one pawn, or of two when the fact names a partner, and holds the later facts
// until each walker has arrived. The values journalled come from the fact and not from the pawns,
// which have yet to move.
void GameGUIController::showMoved(const MatchFact& fact) {
    LudoGameController* rules = rulesController();
    PlayerObject& seat = *playerObjects[static_cast<std::size_t>(fact.seat)];
    LudoPawnController& pawn = *seat.pawns[static_cast<std::size_t>(fact.pawn)];
    LudoPawnController* partner = fact.otherPawn >= 0 ? seat.pawns[static_cast<std::size_t>(fact.otherPawn)] : nullptr;
    if (rules) rules->walkPace = behindByATurn(fact) ? kCatchUpPace : 1.0f;
    // Gives -1 for an index outside the path, as for a pawn that enters the board from -1.
    auto squareAt = [&pawn](int at) {
        return at >= 0 && at < static_cast<int>(pawn.path.size()) ? pawn.path[static_cast<std::size_t>(at)]->squareNumber : -1;
    };
    record({.kind = MatchEventKind::Move,
            .time = engine().now(),
            .seat = fact.seat,
            .pawn = fact.pawn,
            .value = fact.value,
            .from = fact.from,
            .to = fact.to,
            .fromSquare = squareAt(fact.from),
            .toSquare = squareAt(fact.to),
            .otherPawn = fact.otherPawn});
    PauseTimers();
    // The landing is shown from one pawn's place. When two walk together, that is the partner if
    // it is the main pawn of the joint, otherwise the pawn the fact names.
    lander_ = partner && partner->mainInJoint ? partner : &pawn;
    showing_ = Showing::Walk;
    // Set before either walk starts, since pawnArrived() counts this down and opens the landing at
    // zero.
    walkers_ = partner ? 2 : 1;
    if (fact.from == -1) {
        pawn.GoToStartPosition();
    } else {
        if (partner) partner->MoveBySteps(fact.value);
        pawn.MoveBySteps(fact.value);
    }
    pawn.isOnBoard = true;
    // A walk the screen cannot show (its pawn is not where the match says)
    // would hold every later fact: such pawns are put where they belong.
    for (LudoPawnController* walker : {&pawn, partner}) {
        // The last arrival clears showing_, which ends this repair for the walkers left. If both
        // pawns of a pair fail to walk, the first call takes walkers_ from 2 to 1 and the second
        // from 1 to 0.
        if (!walker || walker->walking() || showing_ != Showing::Walk) continue;
        logError("Pawn " + std::to_string(walker->index) + " of seat " + std::to_string(fact.seat) +
                 " could not walk on the screen; it is put on path index " + std::to_string(fact.to));
        walker->currentPosition = fact.to;
        walker->path[static_cast<std::size_t>(fact.to)]->AddPawn(walker);
        walker->rect->position = walker->path[static_cast<std::size_t>(fact.to)]->element().position;
        // Stands in for the report the walk would have made. The present() it leads to returns at
        // once, as the loop that called showMoved() is still running and goes on itself.
        pawnArrived(*walker);
    }
}

// Every walker reports here, but only the last one opens the landing. A report outside a shown
// walk is ignored and leaves the count alone.
void GameGUIController::pawnArrived(LudoPawnController&) {
    if (showing_ != Showing::Walk || --walkers_ > 0) return;
    showing_ = Showing::Nothing;
    landingOpen_ = true;
    present();
}

void GameGUIController::rollShown(GameDiceController&) {
    if (showing_ != Showing::Roll) return;
    showing_ = Showing::Nothing;
    present();
}

// Shows one result of the move that has just ended. The square written to the journal is the one
// the lander stands on, or -1 if there is no lander on the path.
void GameGUIController::showLanding(const MatchFact& fact) {
    PlayerObject& seat = *playerObjects[static_cast<std::size_t>(fact.seat)];
    const int square = lander_ && lander_->currentPosition >= 0 ? lander_->path[static_cast<std::size_t>(lander_->currentPosition)]->squareNumber : -1;
    switch (fact.kind) {
        case FactKind::JointFormed: {
            LudoPawnController& main = *seat.pawns[static_cast<std::size_t>(fact.pawn)];
            main.showJoint(seat.pawns[static_cast<std::size_t>(fact.otherPawn)], true);
            record({.kind = MatchEventKind::JointFormed, .time = engine().now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherPawn = fact.otherPawn});
            return;
        }
        case FactKind::JointDissolved: {
            seat.pawns[static_cast<std::size_t>(fact.pawn)]->showJoint(nullptr, false);
            record({.kind = MatchEventKind::JointDissolved, .time = engine().now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherPawn = fact.otherPawn});
            return;
        }
        case FactKind::Captured: {
            // A capture opens the way home for the seat that made it, and its lock leaves the
            // screen with the same fact.
            seat.canEnterHome = true;
            if (seat.homeLockObjects) seat.homeLockObjects->setActive(false);
            record({.kind = MatchEventKind::Capture, .time = engine().now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherSeat = fact.otherSeat, .otherPawn = fact.otherPawn});
            LudoPawnController& victim = *playerObjects[static_cast<std::size_t>(fact.otherSeat)]->pawns[static_cast<std::size_t>(fact.otherPawn)];
            const int at = lander_ ? lander_->currentPosition : -1;
            victim.GoToInitPosition(false);
            // The square is found through the lander's path and position, because the victim has
            // already been sent back and its own position no longer leads there.
            if (at >= 0) lander_->path[static_cast<std::size_t>(at)]->RemovePawn(&victim);
            return;
        }
        default: return;
    }
}

void GameGUIController::settleLanding() {
    landingOpen_ = false;
    if (!lander_) return;
    // A pawn in a joint keeps the place the joint gave it; only a square reached by a single pawn
    // is laid out anew.
    if (!lander_->pawnInJoint && lander_->currentPosition >= 0) layOutSquare(*lander_->path[static_cast<std::size_t>(lander_->currentPosition)]);
    // A move of another device's player: that device ends or goes on with
    // the turn; here the ring starts again.
    const PlayerObject& seat = *playerObjects[static_cast<std::size_t>(lander_->playerIndex)];
    if (lander_->playerIndex != myIndex && !seat.isBot) restartTimer();
    lander_ = nullptr;
}

// Runs only when nothing is left to show, so whoever plays next acts on a board that matches the
// state. In a roll phase of the local player it does nothing: the match waits for his tap.
void GameGUIController::driveIdle() {
    if (!hasMatch_ || FinishWindowActive) return;
    const MatchState& state = lockstep_.state();
    if (LudoGameController* rules = rulesController()) rules->walkPace = 1.0f;
    if (state.phase == TurnPhase::Waiting || state.phase == TurnPhase::Finished) return;
    const SeatState& seat = state.seats[static_cast<std::size_t>(state.current)];
    if (seat.computer) {
        if (LudoGameController* rules = rulesController()) rules->computerTurn();
        return;
    }
    if (state.current != myIndex) return;  // that player's device plays him
    if (state.phase == TurnPhase::Move) {
        // No real choice: the move is made for him, and announced.
        if (const int only = onlyChoice(state); only != kNoPawn)
            playerObjects[static_cast<std::size_t>(state.current)]->pawns[static_cast<std::size_t>(only)]->MakeMove();
        return;
    }
    // The screen can become idle more than once in the same state; localEndFor_ keeps that from
    // scheduling the end twice. If it is scheduled at 40 inputs and another input is applied
    // within the second, the count is 41 and the timer does nothing.
    if (state.phase == TurnPhase::Over && localEndFor_ != state.inputs) {
        localEndFor_ = state.inputs;
        after(1.0, [this, at = state.inputs] {
            if (lockstep_.state().inputs == at) SendFinishTurn();
        });
    }
}

}  // namespace parvanta
