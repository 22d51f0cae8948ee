/*
 * Queues the facts of a match and plays them out one at a time, so that animation, sound,
 * announcement and journal line keep the order of the rules. Facts enter through take, and present
 * drains them until a roll or a walk occupies the screen. rollShown and pawnArrived then free the
 * screen and start the draining again. Between the end of a walk and the next unrelated fact a
 * landing stays open, during which captures and joints are shown against the pawn that landed.
 * showWhole bypasses the queue and sets the board from a complete state. attach has to come before
 * any of this.
 */
#include "match/match_presenter.h"

#include <algorithm>

#include "match/game_dice_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "match/turn_timers.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "rules/match_rules.h"

namespace parvanta {
namespace {

// Walks and rolls while the screen is a turn or more behind the match.
constexpr float kCatchUpPace = 0.25f;

// Callers build their event before this check, so a journal nobody listens to saves only the
// recording, not the work of filling in the event.
void record(MatchEvent event) {
    auto& journal = Device::current().state<MatchJournal>();
    if (!journal.listening()) return;
    journal.record(event);
}

// These kinds describe what a finished move did on its last square. present shows them while the
// landing is open, and any other kind closes the landing first.
bool isLandingFact(FactKind kind) {
    return kind == FactKind::Captured || kind == FactKind::JointFormed || kind == FactKind::JointDissolved;
}

}  // namespace

// The engine, seats and timers are kept as pointers, so they must outlive the presenter; later
// changes to the seat list are seen here too. Only rules may be null, and each use of it checks
// for that.
void MatchPresenter::attach(Engine& engine, const std::vector<std::shared_ptr<PlayerObject>>& seats, int mySeat,
                            LudoGameController* rules, TurnTimers& timers, Hooks hooks) {
    engine_ = &engine;
    seats_ = &seats;
    mySeat_ = mySeat;
    rules_ = rules;
    timers_ = &timers;
    hooks_ = std::move(hooks);
}

// Gives null before attach or when the shown seat is outside the list. The timers receive that
// null as it is.
const PlayerObject* MatchPresenter::shownPlayer() const {
    if (!seats_ || shownSeat_ < 0 || shownSeat_ >= static_cast<int>(seats_->size())) return nullptr;
    return (*seats_)[static_cast<std::size_t>(shownSeat_)].get();
}

// The facts are copied to the end of the queue and the caller's list is emptied, so handing the
// same list over again cannot show a fact twice. This may be called from inside a hook: the facts
// are then queued and the running loop picks them up.
void MatchPresenter::take(MatchFacts& facts) {
    facts_.insert(facts_.end(), facts.begin(), facts.end());
    facts.clear();
    present();
}

// Compares inputs, because one input can both move a pawn and pass the turn. While a fact of input
// 7 is shown, a queued TurnPassed of input 7 is part of the same step and gives false; one of
// input 8 means the match has moved on and gives true.
bool MatchPresenter::behindByATurn(const MatchFact& shown) const {
    // A turn passed by a later input is waiting to be shown.
    return std::any_of(facts_.begin(), facts_.end(),
                       [&shown](const MatchFact& f) { return f.kind == FactKind::TurnPassed && f.input != shown.input; });
}

void MatchPresenter::present() {
    if (presenting_) return;  // the loop below goes on with what was added
    presenting_ = true;
    while (showing_ == Showing::Nothing && !facts_.empty()) {
        // Copied before the pop, since pop_front destroys the element and showing the fact may add
        // to the queue through a hook.
        const MatchFact fact = facts_.front();
        facts_.pop_front();
        // For a queue of Captured then TurnPassed after a walk, the capture is shown first, then
        // the landing is settled, then the turn passes. Settling must come before TurnPassed
        // changes the shown seat, because it restarts the ring of the seat still shown.
        if (landingOpen_ && !isLandingFact(fact.kind)) settleLanding();
        showFact(fact);
    }
    // The queue ran dry after a walk, so no later fact will close the landing. It is left open if
    // a roll or walk is still running.
    if (showing_ == Showing::Nothing && landingOpen_) settleLanding();
    presenting_ = false;
    // Called with presenting_ already false, so facts that the idle hook takes in start a fresh
    // loop instead of being left in the queue.
    if (caughtUp() && hooks_.idle) hooks_.idle();
}

void MatchPresenter::showFact(const MatchFact& fact) {
    const int seats = static_cast<int>(seats_->size());
    // Seat numbers at or above the seat count would index past the list in seat(), so such a fact
    // is dropped without stopping the queue.
    if (fact.seat >= seats || fact.otherSeat >= seats) return;
    switch (fact.kind) {
        case FactKind::TurnPassed:
            record({.kind = MatchEventKind::TurnPassed, .time = engine_->now(), .seat = fact.seat, .otherSeat = fact.otherSeat});
            // Set before the hook runs, because the hook's owner reads the shown seat to light up
            // the turn. Here seat is the one giving up the turn and otherSeat the one receiving
            // it.
            shownSeat_ = fact.otherSeat;
            announcer_.turn(seat(fact.otherSeat), fact.otherSeat);
            if (hooks_.turnShown) hooks_.turnShown();
            return;
        case FactKind::Rolled: showRolled(fact); return;
        case FactKind::Movable: {
            timers_->restart(shownPlayer());
            MatchEvent event{.kind = MatchEventKind::Movable, .time = engine_->now(), .seat = fact.seat, .value = fact.value};
            event.pawns = pawnsOf(fact.pawnMask);
            record(event);
            if (rules_) rules_->highlightPawnsToMove(1, fact.value, fact.pawnMask);
            // An empty mask means the roll allows no move. The ring restarted above is paused
            // again, and the pawns were still passed to the highlighter with the empty mask.
            if (fact.pawnMask == 0) {
                timers_->pause(shownPlayer());
                announcer_.noMove(seat(fact.seat), fact.seat);
            }
            return;
        }
        case FactKind::TurnOver: return;  // its end is set going when the screen is idle
        case FactKind::Moved: showMoved(fact); return;
        case FactKind::Captured:
        case FactKind::JointFormed:
        case FactKind::JointDissolved: showLanding(fact); return;
        case FactKind::Home: showHome(fact); return;
        case FactKind::ExtraRoll: {
            PlayerObject& player = seat(fact.seat);
            if (fact.seat != mySeat_ && !player.isBot) return;  // that player's device rolls again
            if (auto* dice = player.dice ? player.dice->get<GameDiceController>() : nullptr) dice->enableShot();
            timers_->restart(shownPlayer());
            return;
        }
        case FactKind::Placed:
            if (hooks_.placed) hooks_.placed(fact);
            return;
        case FactKind::Gone:
            if (hooks_.gone) hooks_.gone(fact);
            return;
        case FactKind::MatchOver:
            timers_->stopAll();
            if (hooks_.matchOver) hooks_.matchOver();
            return;
    }
}

// Sets the steps and the pace even when the seat has no dice to animate. In that case showing_
// stays Nothing, so the loop goes straight on to the next fact and no result is announced.
void MatchPresenter::showRolled(const MatchFact& fact) {
    if (rules_) {
        rules_->steps = fact.value;
        rules_->walkPace = behindByATurn(fact) ? kCatchUpPace : 1.0f;
    }
    PlayerObject& player = seat(fact.seat);
    auto* dice = player.dice ? player.dice->get<GameDiceController>() : nullptr;
    if (!dice) return;
    // The state and the rolled values are set before the dice is started, since rollShown ignores
    // calls outside a roll and reads both values for its announcement.
    showing_ = Showing::Roll;
    rolledSeat_ = fact.seat;
    rolledValue_ = fact.value;
    if (player.isBot) {
        dice->rollComputerDice(fact.value);
    } else {
        timers_->pause(shownPlayer());
        dice->rollDice(fact.value);
    }
}

void MatchPresenter::showHome(const MatchFact& fact) {
    PlayerObject& player = seat(fact.seat);
    LudoPawnController& pawn = *player.pawns[static_cast<std::size_t>(fact.pawn)];
    engine_->playSound(pawn.inHomeSound);
    announcer_.home(player, fact.seat);
    record({.kind = MatchEventKind::PawnHome, .time = engine_->now(), .seat = fact.seat, .pawn = fact.pawn});
    if (fact.seat == mySeat_ || player.isBot)
        if (Element* celebration = rules_ ? rules_->homeCelebration : nullptr) {
            // Switched off while it is moved to the pawn, so a celebration still active from an
            // earlier pawn goes through the change from off to on again.
            celebration->setActive(false);
            celebration->position = pawn.rect->position;
            celebration->setActive(true);
        }
}

// Starts the walk of one pawn or of a joint pair and returns at once; the end comes through
// pawnArrived, once for each walker.
void MatchPresenter::showMoved(const MatchFact& fact) {
    PlayerObject& player = seat(fact.seat);
    LudoPawnController& pawn = *player.pawns[static_cast<std::size_t>(fact.pawn)];
    LudoPawnController* partner = fact.otherPawn >= 0 ? player.pawns[static_cast<std::size_t>(fact.otherPawn)] : nullptr;
    if (rules_) rules_->walkPace = behindByATurn(fact) ? kCatchUpPace : 1.0f;
    // Turns a path index into a board square for the journal. An index outside the path gives -1,
    // as for a pawn that leaves the yard with from at -1.
    auto squareAt = [&pawn](int at) {
        return at >= 0 && at < static_cast<int>(pawn.path.size()) ? pawn.path[static_cast<std::size_t>(at)]->squareNumber : -1;
    };
    record({.kind = MatchEventKind::Move,
            .time = engine_->now(),
            .seat = fact.seat,
            .pawn = fact.pawn,
            .value = fact.value,
            .from = fact.from,
            .to = fact.to,
            .fromSquare = squareAt(fact.from),
            .toSquare = squareAt(fact.to),
            .otherPawn = fact.otherPawn});
    timers_->pause(shownPlayer());
    // For a pair, the landing belongs to the pawn marked as main in the joint, whichever of the
    // two the fact names first. All later landing facts read their square from it.
    lander_ = partner && partner->mainInJoint ? partner : &pawn;
    // State and walker count must be ready before any pawn starts, because pawnArrived tests the
    // one and counts down the other.
    showing_ = Showing::Walk;
    walkers_ = partner ? 2 : 1;
    if (fact.from == -1) {
        pawn.goToStartPosition();
    } else {
        if (partner) partner->moveBySteps(fact.value);
        pawn.moveBySteps(fact.value);
    }
    pawn.isOnBoard = true;
    // A walk the screen cannot show (its pawn is not where the match says)
    // would hold every later fact: such pawns are put where they belong.
    for (LudoPawnController* walker : {&pawn, partner}) {
        // Skips a pawn that is really walking, and stops once the walk has been completed. A pair
        // in which neither pawn walks passes here twice, taking walkers_ from 2 to 1 and then to
        // 0.
        if (!walker || walker->walking() || showing_ != Showing::Walk) continue;
        logError("Pawn " + std::to_string(walker->index) + " of seat " + std::to_string(fact.seat) +
                 " could not walk on the screen; it is put on path index " + std::to_string(fact.to));
        walker->currentPosition = fact.to;
        walker->path[static_cast<std::size_t>(fact.to)]->addPawn(walker);
        walker->rect->position = walker->path[static_cast<std::size_t>(fact.to)]->element().position;
        // Stands in for the arrival the walk would have reported. present is already running
        // further up the stack, so its call from there returns at once and the outer loop
        // continues.
        pawnArrived();
    }
}

void MatchPresenter::pawnArrived() {
    // The order of the test matters: a call outside a walk returns before the counter is touched.
    // With a pair, the first arrival leaves 1 and returns, and the second leaves 0 and opens the
    // landing.
    if (showing_ != Showing::Walk || --walkers_ > 0) return;
    showing_ = Showing::Nothing;
    landingOpen_ = true;
    present();
}

void MatchPresenter::rollShown() {
    if (showing_ != Showing::Roll) return;
    if (rolledSeat_ >= 0) announcer_.rolled(seat(rolledSeat_), rolledSeat_, rolledValue_);
    showing_ = Showing::Nothing;
    present();
}

void MatchPresenter::showLanding(const MatchFact& fact) {
    PlayerObject& player = seat(fact.seat);
    // -1 when there is no lander or it stands off the path, so the journal event then carries no
    // square.
    const int square = lander_ && lander_->currentPosition >= 0 ? lander_->path[static_cast<std::size_t>(lander_->currentPosition)]->squareNumber : -1;
    switch (fact.kind) {
        case FactKind::JointFormed: {
            LudoPawnController& main = *player.pawns[static_cast<std::size_t>(fact.pawn)];
            main.showJoint(player.pawns[static_cast<std::size_t>(fact.otherPawn)], true);
            record({.kind = MatchEventKind::JointFormed, .time = engine_->now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherPawn = fact.otherPawn});
            return;
        }
        case FactKind::JointDissolved: {
            player.pawns[static_cast<std::size_t>(fact.pawn)]->showJoint(nullptr, false);
            record({.kind = MatchEventKind::JointDissolved, .time = engine_->now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherPawn = fact.otherPawn});
            return;
        }
        case FactKind::Captured: {
            // A capture earns the capturing seat its way home, so its lock disappears here
            // together with the flag.
            player.canEnterHome = true;
            if (player.homeLockObjects) player.homeLockObjects->setActive(false);
            record({.kind = MatchEventKind::Capture, .time = engine_->now(), .seat = fact.seat, .pawn = fact.pawn,
                    .toSquare = square, .otherSeat = fact.otherSeat, .otherPawn = fact.otherPawn});
            announcer_.captured(player, fact.seat, seat(fact.otherSeat), fact.otherSeat);
            LudoPawnController& victim = *seat(fact.otherSeat).pawns[static_cast<std::size_t>(fact.otherPawn)];
            // The position is read before the victim is sent to its yard. The victim is then taken
            // off the square of the lander, where the capture took place.
            const int at = lander_ ? lander_->currentPosition : -1;
            victim.goToYard(false);
            if (at >= 0) lander_->path[static_cast<std::size_t>(at)]->removePawn(&victim);
            return;
        }
        default: return;
    }
}

void MatchPresenter::settleLanding() {
    landingOpen_ = false;
    if (!lander_) return;
    // A pawn in a joint keeps the placing its joint gave it; otherwise the pawns sharing the
    // square are arranged anew.
    if (!lander_->pawnInJoint && lander_->currentPosition >= 0) layOutSquare(*lander_->path[static_cast<std::size_t>(lander_->currentPosition)]);
    // A move of another device's player: that device ends or goes on with
    // the turn; here the ring starts again.
    const PlayerObject& player = seat(lander_->playerIndex);
    if (lander_->playerIndex != mySeat_ && !player.isBot) timers_->restart(shownPlayer());
    lander_ = nullptr;
}

// Needs attach first, and at least as many seats on the screen as in the state, since both are
// walked by the same index.
void MatchPresenter::showWhole(const MatchState& s) {
    facts_.clear();
    // Without a roll or walk in progress, arrivals and dice results still coming from the dropped
    // animations are ignored by pawnArrived and rollShown.
    showing_ = Showing::Nothing;
    landingOpen_ = false;
    lander_ = nullptr;

    // Every pawn off its square first, then onto its square in order of arrival.
    struct Standing {
        std::uint32_t arrival;
        LudoPawnController* pawn;
    };
    std::vector<Standing> standing;
    std::vector<LudoPathObjectController*> touched;
    for (std::size_t i = 0; i < s.seats.size(); ++i) {
        PlayerObject& player = *(*seats_)[i];
        const SeatState& kept = s.seats[i];
        player.canEnterHome = kept.canEnterHome;
        if (player.homeLockObjects) player.homeLockObjects->setActive(s.homeLock && !kept.canEnterHome);
        for (std::size_t p = 0; p < player.pawns.size() && p < kept.pawns.size(); ++p) {
            LudoPawnController& pawn = *player.pawns[p];
            // Uses the old position, so it must run before that is overwritten below. The square
            // left behind is remembered too, as the pawns remaining on it need a new layout.
            if (pawn.currentPosition >= 0) {
                LudoPathObjectController* square = pawn.path[static_cast<std::size_t>(pawn.currentPosition)];
                square->removePawn(&pawn);
                touched.push_back(square);
            }
            pawn.showJoint(nullptr, false);
            pawn.currentPosition = kept.pawns[p].at;
            pawn.isOnBoard = pawn.currentPosition >= 0;
            pawn.describe();
            pawn.rect->scale = pawn.initScale;
            if (pawn.currentPosition < 0) pawn.rect->position = pawn.initPosition;
            else standing.push_back({kept.pawns[p].arrival, &pawn});
        }
    }
    // With arrivals 9 and 4 on one square, the pawn with 4 is added first and so stands ahead in
    // the square's list.
    std::sort(standing.begin(), standing.end(), [](const Standing& a, const Standing& b) { return a.arrival < b.arrival; });
    for (const Standing& st : standing) {
        LudoPathObjectController* square = st.pawn->path[static_cast<std::size_t>(st.pawn->currentPosition)];
        square->addPawn(st.pawn);
        st.pawn->rect->position = square->element().position;
        touched.push_back(square);
    }
    for (std::size_t i = 0; i < s.seats.size(); ++i)
        for (std::size_t p = 0; p < s.seats[i].pawns.size(); ++p) {
            // Only the main pawn of a pair draws the joint, so each pair is shown once. By now
            // both pawns stand on their squares.
            const PawnState& kept = s.seats[i].pawns[p];
            if (kept.partner != kNoPawn && kept.main)
                (*seats_)[i]->pawns[p]->showJoint((*seats_)[i]->pawns[static_cast<std::size_t>(kept.partner)], true);
        }
    // Covers the squares left as well as those entered; one may occur several times and is then
    // simply laid out again. A square whose first pawn is in a joint is left as the joint drew it.
    for (LudoPathObjectController* square : touched)
        if (square->pawns.empty() || !square->pawns.front()->pawnInJoint) layOutSquare(*square);
    shownSeat_ = s.current;
    if (rules_) {
        rules_->steps = s.roll;
        rules_->unhighlight();
    }
}

}  // namespace parvanta
