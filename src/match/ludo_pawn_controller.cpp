/*
 * Shows one pawn and turns a tap on it into a match input. A tap goes through makeMove, which
 * checks it against the match state and hands it to the match controller; the walking functions
 * only move the picture. They set currentPosition to the target first and animate afterwards, and
 * each animation ends in moveFinished, which puts the pawn on its square's list and reports the
 * arrival. Between leaving a square and that moment a walking pawn is on no list.
 */
#include "match/ludo_pawn_controller.h"

#include "match/match_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/player_object.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"
#include "rules/match_rules.h"

namespace parvanta {

// The scale and position found here are what the pawn later returns to. initPosition serves as its
// yard place, so awake must run while the pawn still stands there.
void LudoPawnController::awake() {
    if (!rect) rect = &element();
    initScale = rect->scale;
    initPosition = rect->position;
}

void LudoPawnController::start() { describe(); }

// Asking for a highlight while a computer seat or nobody is shown takes the other branch and
// switches it off.
void LudoPawnController::showHighlight(bool active) {
    const PlayerObject* current = ludoController && ludoController->matchController ? ludoController->matchController->shownPlayer() : nullptr;
    if (active && current && !current->isBot) {
        rect->interactable = true;
        if (highlight) highlight->setActive(true);
        rect->setAsLastSibling();
    } else {
        rect->interactable = false;
        if (highlight) highlight->setActive(false);
    }
    describe();
}

// Indices and positions count from 0 but are read out from 1: index 0 at position 4 without a
// colour gives "Pawn 1, square 5". finished() is asked first because the last square is also a
// position of 0 or more.
void LudoPawnController::describe() {
    std::string place = "in the yard";
    if (finished()) place = "home";
    else if (currentPosition >= 0) place = "square " + std::to_string(currentPosition + 1);
    // Until the seats' colours are known (online, once the board is set) a
    // pawn is named by its number alone: never an unnamed button.
    const std::string who = colourName.empty() ? "Pawn " : colourName + " pawn ";
    rect->label = who + std::to_string(index + 1) + ", " + place + (rect->interactable ? ", can move" : "");
}

bool LudoPawnController::checkIfCanMove(int steps) {
    const MatchController* gui = ludoController ? ludoController->matchController : nullptr;
    if (!gui || !gui->hasMatch()) return false;
    if (!canMove(gui->matchState(), playerIndex, index, steps)) return false;
    showHighlight(true);
    return true;
}

int LudoPawnController::getMoveScore(int steps) const {
    const MatchController* gui = ludoController ? ludoController->matchController : nullptr;
    if (!gui || !gui->hasMatch()) return 0;
    return moveScore(gui->matchState(), playerIndex, index, steps);
}

void LudoPawnController::makeMove() { makeMove(true); }

void LudoPawnController::makeComputerMove() { makeMove(false); }

void LudoPawnController::makeMove(bool announce) {
    MatchController* gui = ludoController ? ludoController->matchController : nullptr;
    if (!gui || !gui->hasMatch()) return;
    const MatchState& state = gui->matchState();
    // A tap that reaches a pawn the match would not move (a stale highlight,
    // a second tap) changes nothing.
    if (state.phase != TurnPhase::Move || state.current != playerIndex || !canMove(state, playerIndex, index, state.roll)) {
        logWarning("Pawn " + std::to_string(index) + " of seat " + std::to_string(playerIndex) + " may not move now");
        return;
    }
    // Copied before the input is applied, since state refers to the match's state and the
    // announcement must carry the roll this move used.
    const int rolled = state.roll;
    if (announce) ludoController->unhighlight();
    gui->pauseTimers();
    // A computer seat moves as its script says, through the same choice on
    // every device.
    const bool computer = state.seats[static_cast<std::size_t>(playerIndex)].computer;
    if (computer && computerChoice(state) != index) {
        logWarning("Pawn " + std::to_string(index) + " is not the computer seat's choice");
        return;
    }
    const MatchInput input = computer ? MatchInput{InputKind::ComputerMove, playerIndex} : MatchInput{InputKind::Move, playerIndex, index, rolled};
    // The callback refers to locals of this call, so it has to run before applyLocal returns and
    // must not be kept.
    gui->applyLocal(input, [&] {
        if (announce)
            raiseToOthers(code(EnumGame::PawnMove),
                          std::to_string(index) + ";" + std::to_string(playerIndex) + ";" + std::to_string(rolled));
    });
}

// The counter only grows and the remainder picks the sound: with three sounds, four steps play 0,
// 1, 2, 0. The empty list returns first because a remainder by zero is undefined.
void LudoPawnController::playStepSound() {
    if (sound.empty()) return;
    engine().playSound(sound[static_cast<std::size_t>(currentAudioSource) % sound.size()]);
    ++currentAudioSource;
}

void LudoPawnController::moveBySteps(int steps) {
    if (currentPosition < 0 || steps <= 0 || currentPosition + steps > lastIndex()) return;  // never shown
    LudoPathObjectController& leaving = *path[static_cast<std::size_t>(currentPosition)];
    leaving.removePawn(this);
    // The pawn is already off the list, so only those staying behind are spread out again.
    layOutSquare(leaving);
    rect->setAsLastSibling();
    rect->scale = Vec3{initScale.x * 1.2f, initScale.y * 1.2f, initScale.z};
    walking_ = true;
    // The index already holds the target while the pawn walks. Each step
    // finds its squares when it starts, so the timed call holds only the pawn
    // and a number (small enough for std::function to keep without allocating).
    stepTime_ = singlePathSpeed * (ludoController ? ludoController->walkPace : 1.0f);
    // From position 10 with 3 steps, currentPosition becomes 13 at once, while the walk covers 10
    // to 11, 11 to 12 and 12 to 13, starting after 0, 1 and 2 step times.
    const int first = currentPosition;
    currentPosition += steps;
    for (int k = 0; k < steps; ++k) {
        const int fromIndex = first + k;
        const bool last = k == steps - 1;
        after(k * stepTime_, [this, fromIndex, last] { walkStep(fromIndex, last); });
    }
}

// Only the last step carries moveFinished, so the pawn arrives once however many squares it
// crosses.
void LudoPawnController::walkStep(int fromIndex, bool last) {
    playStepSound();
    const Vec2 from = path[static_cast<std::size_t>(fromIndex)]->element().position;
    const Vec2 to = path[static_cast<std::size_t>(fromIndex) + 1]->element().position;
    engine().moveTo(this, *rect, from, to, stepTime_, Ease::Linear,
                    last ? std::function<void()>([this] { moveFinished(); }) : std::function<void()>());
}

void LudoPawnController::goToStartPosition() {
    // The joint is undone before the partner is sent, which clears the partner's link too;
    // otherwise the two would call each other without end.
    if (pawnInJoint) {
        LudoPawnController* partner = pawnInJoint;
        showJoint(nullptr, false);
        partner->goToStartPosition();
    }
    rect->setAsLastSibling();
    currentPosition = 0;
    walking_ = true;
    playStepSound();
    const float time = MoveToStartPositionSpeed * (ludoController ? ludoController->walkPace : 1.0f);
    engine().moveTo(this, *rect, initPosition, path[0]->element().position, time, Ease::Linear, [this] { moveFinished(); });
}

void LudoPawnController::goToYard(bool /*callEnd*/) {
    engine().playSound(killedPawnSound);
    rect->setAsLastSibling();
    // With -1, the yard, moveFinished stops before adding the pawn to a square or reporting an
    // arrival.
    currentPosition = -1;
    isOnBoard = false;
    if (LudoPawnController* partner = pawnInJoint) {
        showJoint(nullptr, false);
        partner->goToYard(false);
    }
    walking_ = true;
    const float time = MoveToStartPositionSpeed * (ludoController ? ludoController->walkPace : 1.0f);
    engine().moveTo(this, *rect, rect->position, initPosition, time, Ease::Linear, [this] { moveFinished(); });
}

// Both pawns are updated together. Joining links each to the other and makes exactly one of them
// main; null frees both and shows their single tops again.
void LudoPawnController::showJoint(LudoPawnController* partner, bool main) {
    if (!partner && pawnInJoint) {
        LudoPawnController* old = pawnInJoint;
        old->pawnInJoint = nullptr;
        old->mainInJoint = false;
        if (old->pawnTop) old->pawnTop->setActive(true);
        if (old->pawnTopMultiple) old->pawnTopMultiple->setActive(false);
    }
    pawnInJoint = partner;
    mainInJoint = partner && main;
    if (pawnTop) pawnTop->setActive(!partner);
    if (pawnTopMultiple) pawnTopMultiple->setActive(partner != nullptr);
    if (partner) {
        partner->pawnInJoint = this;
        partner->mainInJoint = !main;
        if (partner->pawnTop) partner->pawnTop->setActive(false);
        if (partner->pawnTopMultiple) partner->pawnTopMultiple->setActive(true);
    }
}

void LudoPawnController::moveFinished() {
    walking_ = false;
    rect->scale = initScale;
    describe();
    if (currentPosition == -1) return;
    // The pawn joins the list before pawnArrived, so the match controller already finds it on the
    // square.
    path[static_cast<std::size_t>(currentPosition)]->addPawn(this);
    if (ludoController && ludoController->matchController) ludoController->matchController->pawnArrived(*this);
}

// Other seats' pawns are placed first, newest to oldest, then the local seat's in order of
// arrival. Each becomes the last sibling in its turn, so the local ones end up above the rest.
void layOutSquare(LudoPathObjectController& square) {
    // The local seat's pawns are laid out on top.
    const LudoGameController* rules = square.pawns.empty() ? nullptr : square.pawns.front()->ludoController;
    const int mine = rules && rules->matchController ? rules->matchController->myIndex() : 0;
    std::vector<LudoPawnController*> order;
    for (auto it = square.pawns.rbegin(); it != square.pawns.rend(); ++it)
        if ((*it)->playerIndex != mine) order.push_back(*it);
    for (LudoPawnController* pawn : square.pawns)
        if (pawn->playerIndex == mine) order.push_back(pawn);
    const float n = static_cast<float>(order.size());
    const Vec2 centre = square.element().position;
    for (std::size_t j = 0; j < order.size(); ++j) {
        LudoPawnController& pawn = *order[j];
        // The pawns share a width of 40 around the centre. Two stand at -10 and +10 with scale
        // 0.9, four at -15, -5, 5 and 15 with scale 0.7; a single pawn sits in the middle at full
        // size.
        pawn.rect->position = Vec2{centre.x - 20 + (40 / n) * (static_cast<float>(j) + 0.5f), centre.y};
        const float factor = 1.1f - 0.1f * n;
        pawn.rect->scale = Vec3{pawn.initScale.x * factor, pawn.initScale.y * factor, pawn.initScale.z};
        pawn.rect->setAsLastSibling();
    }
}

}  // namespace parvanta
