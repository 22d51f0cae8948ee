/*
 * Runs a pawn's whole move, from the test whether a roll may be used to what its landing does to
 * the square and the turn. Local moves enter through MakeMove and the others through MakeMovePC;
 * both halve the roll for a joint and then share walk, which reports the move and starts timed
 * animations. MoveFinished ends each animation and hands over to evaluateLanding, which captures,
 * forms or dissolves joints and counts pawns that are home. The position index is set to the
 * target before the animation starts, so while a pawn walks its index and its place on the screen
 * differ. Joint partners point at each other, and both ends must be changed together.
 */
#include "rules/ludo_pawn_controller.h"

#include <algorithm>

#include "match/game_gui_controller.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "player/game_manager.h"
#include "rules/game_dice_controller.h"
#include "rules/ludo_game_controller.h"
#include "rules/ludo_path_object_controller.h"
#include "rules/match_codes.h"

namespace parvanta {
namespace {

// Leaves before stamping when nobody listens. The time is set here, so callers fill in only the
// other fields.
void report(MatchEvent event) {
    auto& journal = Device::current().state<MatchJournal>();
    if (!journal.listening()) return;
    event.time = Device::current().engine().now();
    journal.record(event);
}

}  // namespace

// The scale and position taken here are the base for later scaling and the yard spot that a
// captured pawn returns to, so they must be read before the pawn is first moved.
void LudoPawnController::awake() {
    if (!rect) rect = &element();
    initScale = rect->scale;
    initPosition = rect->position;
    canMakeJoint = GameManager::Instance().mode == MyGameMode::Master;
}

// A request to highlight turns into switching off when there is no current player or a bot plays,
// so only a human's turn makes pawns tappable.
void LudoPawnController::Highlight(bool active) {
    const auto& current = GameManager::Instance().currentPlayer;
    if (active && current && !current->isBot) {
        rect->interactable = true;
        if (highlight) highlight->setActive(true);
        rect->setAsLastSibling();
    } else {
        rect->interactable = false;
        if (highlight) highlight->setActive(false);
    }
}

namespace {

// A seat whose pawns cannot move at all while its home is locked (every one
// waits at the lock or behind its own joint, none in the yard) would hold the
// match forever, and so would every other seat in the same state: for such a
// seat the lock opens.
bool stuckBehindLock(const LudoPawnController& pawn) {
    const GameManager& gm = GameManager::Instance();
    if (pawn.playerIndex < 0 || pawn.playerIndex >= static_cast<int>(gm.playerObjects.size())) return false;
    // Passing lockOn as true makes canMove answer at the lock without calling back into this
    // function, which would otherwise recurse without end. A mate in the yard can move on a 6, so
    // one such pawn is enough to keep the lock shut.
    for (const LudoPawnController* mate : gm.playerObjects[pawn.playerIndex]->pawns)
        for (int roll = 1; roll <= 6; ++roll)
            if (mate->canMove(roll, true)) return false;
    return true;
}

}  // namespace

bool LudoPawnController::canMove(int steps, bool lockOn) const {
    // A pawn in the yard leaves it on a 6 only, and lands on index 0 whatever the roll.
    if (currentPosition == -1) return steps == 6;
    // A joint moves half the roll and refuses odd numbers: a 6 takes both pawns 3 squares, a 5
    // none.
    if (pawnInJoint) {
        if (steps % 2 != 0) return false;
        steps /= 2;
    }
    const int target = currentPosition + steps;
    const int length = static_cast<int>(path.size());
    // Landing on a joint: only a joint of another seat may, and captures it.
    if (target < length) {
        // This must come before the blocking loop below, which would refuse the target square
        // because a joint stands on it.
        const auto& there = path[target]->pawns;
        if (there.size() == 2 && there.front()->pawnInJoint)
            return pawnInJoint && there.front()->playerIndex != playerIndex;
    }
    // A joint blocks every pawn that would pass or land on it, its own too.
    for (int k = 1; k <= steps; ++k) {
        const int at = currentPosition + k;
        if (at >= length) break;
        const auto& there = path[at]->pawns;
        if (there.size() > 1 && there.front()->pawnInJoint) return false;
    }
    if (currentPosition == length - 1) return false;
    if (target > length - 1) return false;
    const GameManager& gm = GameManager::Instance();
    // The lock covers the last six squares of the path. With 57 squares the last index is 56, so
    // targets 51 to 56 need canEnterHome, which the seat gains by a capture.
    if (target > length - 7 && gm.needToKillOpponentToEnterHome && playerIndex < static_cast<int>(gm.playerObjects.size()) &&
        !gm.playerObjects[playerIndex]->canEnterHome)
        return !lockOn && stuckBehindLock(*this);
    return true;
}

// Asks with lockOn false, so a seat that is wholly stuck behind its lock is still offered the
// move.
bool LudoPawnController::CheckIfCanMove(int steps) {
    if (!canMove(steps, false)) return false;
    Highlight(true);
    return true;
}

// Ranks moves but does not test whether they are allowed; canMove does that. Reaching the last
// square scores highest, then joining an own pawn, meeting an opponent and gaining a protected
// square, while giving up a protected square for nothing costs points.
int LudoPawnController::GetMoveScore(int steps) const {
    if (currentPosition == -1) return steps == 6 ? 300 : 0;
    const GameManager& gm = GameManager::Instance();
    if (gm.mode == MyGameMode::Quick && gm.currentPlayer && gm.currentPlayer->canEnterHome) return 500;
    if (pawnInJoint) steps /= 2;
    const int target = currentPosition + steps;
    if (target == lastIndex()) return 1000;
    if (target > lastIndex()) return 0;
    const LudoPathObjectController& here = *path[currentPosition];
    const LudoPathObjectController& there = *path[target];
    if (!here.isProtectedPlace && there.isProtectedPlace) return 400;
    // Own pawns are looked for first, so a square holding both an own pawn and an opponent scores
    // 700, not 500.
    for (const auto* pawn : there.pawns)
        if (pawn != this && pawn->playerIndex == playerIndex) return 700;
    for (const auto* pawn : there.pawns)
        if (pawn->playerIndex != playerIndex) return 500;
    if (here.isProtectedPlace) return -100;
    return 0;
}

void LudoPawnController::MakeMove() {
    GameManager& gm = GameManager::Instance();
    GameGUIController* gui = ludoController->gUIController;
    // The roll is sent before it is halved for a joint, because MakeMovePC does its own halving.
    // Sending the halved number would halve a joint's move twice.
    raiseToOthers(code(EnumGame::PawnMove), std::to_string(index) + ";" + std::to_string(gui->currentPlayerIndex) + ";" +
                                                std::to_string(ludoController->steps));
    if (pawnInJoint) ludoController->steps /= 2;
    gm.diceShot = true;
    // Together with diceShot this marks the move as driven from here, which evaluateLanding needs
    // in order to carry the turn on.
    myTurn = true;
    gui->PauseTimers();
    ludoController->Unhighlight();
    walk();
}

void LudoPawnController::MakeMovePC() {
    if (pawnInJoint) ludoController->steps /= 2;
    // With myTurn cleared, the landing carries the turn on only if the current player is a bot;
    // otherwise it just restarts the timer.
    myTurn = false;
    ludoController->gUIController->PauseTimers();
    walk();
}

// Expects steps to be halved already for a joint. The move is reported first, while the old
// position is still known.
void LudoPawnController::walk() {
    const int steps = ludoController->steps;
    const int from = currentPosition;
    if (currentPosition == -1) {
        reportMove(-1, 0);
        GoToStartPosition();
    } else {
        reportMove(from, from + steps);
        // The partner is walked directly, so a joint yields one Move event, with the partner named
        // in otherPawn.
        if (pawnInJoint) pawnInJoint->MoveBySteps(steps);
        MoveBySteps(steps);
    }
    isOnBoard = true;
}

void LudoPawnController::reportMove(int from, int to) {
    auto square = [this](int at) { return at >= 0 && at < static_cast<int>(path.size()) ? path[at]->squareNumber : -1; };
    report({.kind = MatchEventKind::Move,
            .seat = playerIndex,
            .pawn = index,
            .value = to - std::max(from, 0),
            .from = from,
            .to = to,
            .fromSquare = square(from),
            .toSquare = square(to),
            .otherPawn = pawnInJoint ? pawnInJoint->index : -1});
}

void LudoPawnController::playStepSound() {
    if (sound.empty()) return;
    // The modulo cycles through the clips: with three of them the order is 0, 1, 2, 0.
    engine().playSound(sound[static_cast<std::size_t>(currentAudioSource) % sound.size()]);
    ++currentAudioSource;
}

void LudoPawnController::MoveBySteps(int steps) {
    if (currentPosition < 0 || steps <= 0 || currentPosition + steps > lastIndex()) return;  // never offered
    LudoPathObjectController& leaving = *path[currentPosition];
    // The pawn leaves the list before the square is laid out, so those that stay spread over the
    // freed room.
    leaving.RemovePawn(this);
    layOutSquare(leaving);
    rect->setAsLastSibling();
    rect->scale = Vec3{initScale.x * 1.2f, initScale.y * 1.2f, initScale.z};
    walking_ = true;
    // The index already holds the target while the pawn walks. Each step
    // finds its squares when it starts, so the timed call holds only the pawn
    // and a number (small enough for std::function to keep without allocating).
    const int first = currentPosition;
    currentPosition += steps;
    for (int k = 0; k < steps; ++k) {
        const int fromIndex = first + k;
        const bool last = k == steps - 1;
        // Steps are started at fixed delays, not chained. Three steps from index 10 start at 0,
        // 0.13 and 0.26 and walk 10 to 11, 11 to 12 and 12 to 13; only the last one ends in
        // MoveFinished.
        after(k * singlePathSpeed, [this, fromIndex, last] { walkStep(fromIndex, last); });
    }
}

void LudoPawnController::walkStep(int fromIndex, bool last) {
    playStepSound();
    const Vec2 from = path[fromIndex]->element().position;
    const Vec2 to = path[fromIndex + 1]->element().position;
    engine().moveTo(this, *rect, from, to, singlePathSpeed, Ease::Linear,
                    last ? std::function<void()>([this] { MoveFinished(); }) : std::function<void()>());
}

void LudoPawnController::GoToStartPosition() {
    if (pawnInJoint) {
        // The pointer is kept because dissolveJoint clears it. The partner is single by then, so
        // the nested call goes no deeper.
        LudoPawnController* partner = pawnInJoint;
        dissolveJoint();
        partner->GoToStartPosition();
    }
    rect->setAsLastSibling();
    currentPosition = 0;
    walking_ = true;
    playStepSound();
    engine().moveTo(this, *rect, initPosition, path[0]->element().position, MoveToStartPositionSpeed, Ease::Linear,
                    [this] { MoveFinished(); });
}

void LudoPawnController::GoToInitPosition(bool /*callEnd*/) {
    engine().playSound(killedPawnSound);
    rect->setAsLastSibling();
    // The -1 tells MoveFinished that this animation ends in the yard, where no landing is
    // evaluated.
    currentPosition = -1;
    isOnBoard = false;
    if (pawnTop) pawnTop->setActive(true);
    if (pawnTopMultiple) pawnTopMultiple->setActive(false);
    if (LudoPawnController* partner = pawnInJoint) {
        // Both links are cut before the partner is sent home too; otherwise the two calls would
        // keep calling each other.
        pawnInJoint = nullptr;
        mainInJoint = false;
        partner->pawnInJoint = nullptr;
        partner->mainInJoint = false;
        partner->GoToInitPosition(false);
    }
    walking_ = true;
    // A landing still waiting for the partner is dropped, since the pawn is no longer on the path.
    landingWaitsForPartner_ = false;
    engine().moveTo(this, *rect, rect->position, initPosition, MoveToStartPositionSpeed, Ease::Linear,
                    [this] { MoveFinished(); });
}

void LudoPawnController::MoveFinished() {
    // Cleared first, because the main pawn reads its partner's flag to decide whether to wait.
    walking_ = false;
    rect->scale = initScale;
    if (currentPosition == -1) return;
    LudoPathObjectController& square = *path[currentPosition];
    square.AddPawn(this);
    // A joint's landing is evaluated once, by its main pawn, after both pawns
    // have arrived, whichever animation ends first.
    if (pawnInJoint && !mainInJoint) {
        // If the main pawn arrived first it left this flag, and the partner now triggers its
        // landing. If the partner is first the flag is unset, and the main pawn later finds it
        // standing and goes straight on.
        if (pawnInJoint->landingWaitsForPartner_) {
            pawnInJoint->landingWaitsForPartner_ = false;
            pawnInJoint->evaluateLanding();
        }
        return;
    }
    if (pawnInJoint && pawnInJoint->walking_) {
        landingWaitsForPartner_ = true;
        return;
    }
    evaluateLanding();
}

void LudoPawnController::evaluateLanding() {
    GameManager& gm = GameManager::Instance();
    LudoPathObjectController& square = *path[currentPosition];
    // The mode is read at landing: a device that joined a room adopts the
    // master's mode after its pawns were created.
    canMakeJoint = gm.mode == MyGameMode::Master;
    // Must be read before the rules run: a protected square dissolves the joint and an ordinary
    // one may form a new one, yet the home count below depends on how the pawn arrived.
    const bool arrivedAsJoint = pawnInJoint != nullptr;
    if (!square.isProtectedPlace) {
        // A copy is walked because capture removes pawns from the square's own list during the
        // loop.
        const std::vector<LudoPawnController*> others(square.pawns.rbegin(), square.pawns.rend());
        for (LudoPawnController* other : others) {
            if (other == this) continue;
            if (other->playerIndex == playerIndex) {
                // Only two single pawns make a joint: a pawn already in one
                // stays with its partner.
                if (canMakeJoint && !pawnInJoint && !other->pawnInJoint) formJoint(*other);
                continue;
            }
            const auto sameSeat = std::count_if(square.pawns.begin(), square.pawns.end(),
                                                [other](const LudoPawnController* p) { return p->playerIndex == other->playerIndex; });
            // Outside Master mode, two pawns of one seat on a square shield each other: the count
            // is 2 and neither is captured. In Master mode every opponent met here is captured.
            if (sameSeat == 1 || gm.mode == MyGameMode::Master) capture(*other, square);
        }
    } else if (pawnInJoint) {
        dissolveJoint();
    }
    if (!pawnInJoint) layOutSquare(square);

    const bool home = currentPosition == lastIndex();
    if (home) {
        engine().playSound(inHomeSound);
        report({.kind = MatchEventKind::PawnHome, .seat = playerIndex, .pawn = index});
    }
    const bool driven = (myTurn && gm.diceShot) || (gm.currentPlayer && gm.currentPlayer->isBot);
    // Where the move is only being followed, the landing stops here, leaving finishedPawns and the
    // end of the turn untouched.
    if (!driven) {
        ludoController->gUIController->restartTimer();
        return;
    }
    if (home) {
        if (Element* celebration = ludoController->homeFinishCelebrtn) {
            // Switched off first so that switching it on is a real change even if it still shows
            // from an earlier pawn.
            celebration->setActive(false);
            celebration->position = rect->position;
            celebration->setActive(true);
        }
        // A joint that walks home brings both of its pawns home.
        gm.currentPlayer->finishedPawns += arrivedAsJoint ? 2 : 1;
        const int needed = gm.mode == MyGameMode::Quick ? 1 : 4;
        if (gm.currentPlayer->finishedPawns >= needed) {
            ludoController->gUIController->FinishedGame();
            // A finished seat gets neither the extra shot nor the delayed end of turn below.
            return;
        }
        ludoController->nextShotPossible = true;
    }
    GameGUIController* gui = ludoController->gUIController;
    if (ludoController->nextShotPossible) {
        if (auto* dice = gm.currentPlayer->dice ? gm.currentPlayer->dice->get<GameDiceController>() : nullptr) dice->EnableShot();
        gui->restartTimer();
    } else {
        after(1.0, [gui] { gui->SendFinishTurn(); });
    }
}

// The caller makes sure that both pawns are single. The one that just landed becomes main, so
// exactly one of the two evaluates the joint's later landings.
void LudoPawnController::formJoint(LudoPawnController& partner) {
    mainInJoint = true;
    pawnInJoint = &partner;
    partner.pawnInJoint = this;
    partner.mainInJoint = false;
    for (LudoPawnController* pawn : {this, &partner}) {
        if (pawn->pawnTop) pawn->pawnTop->setActive(false);
        if (pawn->pawnTopMultiple) pawn->pawnTopMultiple->setActive(true);
    }
    report({.kind = MatchEventKind::JointFormed, .seat = playerIndex, .pawn = index, .toSquare = path[currentPosition]->squareNumber,
            .otherPawn = partner.index});
}

// Does nothing for a single pawn. Both pawns get their single look back and lose their links in
// the same pass.
void LudoPawnController::dissolveJoint() {
    LudoPawnController* partner = pawnInJoint;
    if (!partner) return;
    for (LudoPawnController* pawn : {this, partner}) {
        if (pawn->pawnTop) pawn->pawnTop->setActive(true);
        if (pawn->pawnTopMultiple) pawn->pawnTopMultiple->setActive(false);
        pawn->pawnInJoint = nullptr;
        pawn->mainInJoint = false;
    }
    const int square = currentPosition >= 0 ? path[currentPosition]->squareNumber : -1;
    report({.kind = MatchEventKind::JointDissolved, .seat = playerIndex, .pawn = index, .toSquare = square, .otherPawn = partner->index});
}

void LudoPawnController::capture(LudoPawnController& victim, LudoPathObjectController& square) {
    GameManager& gm = GameManager::Instance();
    // A capture earns another shot, which evaluateLanding reads once the square is settled, and
    // opens the seat's home for good as far as this class is concerned.
    ludoController->nextShotPossible = true;
    if (playerIndex < static_cast<int>(gm.playerObjects.size())) {
        PlayerObject& seat = *gm.playerObjects[playerIndex];
        seat.canEnterHome = true;
        if (seat.homeLockObjects) seat.homeLockObjects->setActive(false);
    }
    report({.kind = MatchEventKind::Capture, .seat = playerIndex, .pawn = index, .toSquare = square.squareNumber,
            .otherSeat = victim.playerIndex, .otherPawn = victim.index});
    victim.GoToInitPosition(false);
    square.RemovePawn(&victim);
}

// Each pawn is raised to the front in turn, so the local player's pawns, placed last in the order,
// end up on top.
void layOutSquare(LudoPathObjectController& square) {
    const int mine = GameManager::Instance().myPlayerIndex;
    std::vector<LudoPawnController*> order;
    for (auto it = square.pawns.rbegin(); it != square.pawns.rend(); ++it)
        if ((*it)->playerIndex != mine) order.push_back(*it);
    for (LudoPawnController* pawn : square.pawns)
        if (pawn->playerIndex == mine) order.push_back(pawn);
    const float n = static_cast<float>(order.size());
    const Vec2 centre = square.element().position;
    for (std::size_t j = 0; j < order.size(); ++j) {
        LudoPawnController& pawn = *order[j];
        // Divides a width of 40 evenly around the centre: one pawn sits at offset 0, two at -10
        // and 10, four at -15, -5, 5 and 15. An empty square never gets here, so n is not 0.
        pawn.rect->position = Vec2{centre.x - 20 + (40 / n) * (static_cast<float>(j) + 0.5f), centre.y};
        // One pawn keeps its full size, two shrink to 0.9 and four to 0.7.
        const float factor = 1.1f - 0.1f * n;
        pawn.rect->scale = Vec3{pawn.initScale.x * factor, pawn.initScale.y * factor, pawn.initScale.z};
        pawn.rect->setAsLastSibling();
    }
}

}  // namespace parvanta
