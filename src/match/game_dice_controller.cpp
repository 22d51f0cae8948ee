/*
 * Runs one seat's dice from the start of a turn to the shown result. enableShot() opens the
 * button, or hands the turn to the computer; a tap is checked against the match state and becomes
 * a Roll input for the match controller. Showing is a separate path: rollDice() keeps the value in
 * steps and plays the animation, and showRolledValue() sets the picture, restarts the timer and
 * reports through rollShown(). Meanwhile shownValue_ is 0, and describe() words the button's label
 * from it.
 */
#include "match/game_dice_controller.h"

#include "match/match_controller.h"
#include "match/ludo_game_controller.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"

namespace parvanta {

// Must run before start(), which uses button without a null check.
void GameDiceController::awake() {
    if (!button) button = &element();
    button->onClick = [this] { tapped(); };
}

void GameDiceController::start() {
    if (LudoController) controller = LudoController->get<LudoGameController>();
    button->interactable = false;
    describe();
}

void GameDiceController::setColourName(std::string name) {
    colourName_ = std::move(name);
    describe();
}

// A shownValue_ of 0 means no result to read out. With the colour name "Red" and a 4, another
// player's dice reads "Red dice, rolled 4", and before the result just "Red dice".
void GameDiceController::describe() {
    if (isMyDice && button->interactable) {
        button->label = "Roll the dice";
        return;
    }
    const std::string value = std::to_string(shownValue_);
    if (isMyDice) button->label = shownValue_ ? "Rolled " + value : "Your dice";
    else button->label = colourName_ + " dice" + (shownValue_ ? ", rolled " + value : "");
}

void GameDiceController::enableShot() {
    const PlayerObject* current = controller && controller->matchController ? controller->matchController->shownPlayer() : nullptr;
    if (current && current->isBot) {
        // The computer rolls by itself: its die takes no tap.
        if (controller) controller->computerTurn();
        return;
    }
    // A stored 0 means vibration is on, and a missing key reads as 0, so the device vibrates until
    // another value is stored.
    if (Device::current().prefs().getInt(std::string(StaticStrings::VibrationsKey), 0) == 0) engine().vibrate();
    if (controller && controller->matchController) engine().playSound(controller->matchController->myTurnSound);
    button->interactable = true;
    if (arrowObject) arrowObject->setActive(true);
    describe();
    if (isMyDice) engine().focus(*button);
}

void GameDiceController::disableShot() {
    button->interactable = false;
    if (arrowObject) arrowObject->setActive(false);
    describe();
}

void GameDiceController::tapped() {
    if (!isMyDice || !controller || !controller->matchController) return;
    MatchController& gui = *controller->matchController;
    if (!gui.hasMatch()) return;
    const MatchState& state = gui.matchState();
    // The button's state alone is not enough: the match must be waiting for a roll from this very
    // seat.
    if (state.phase != TurnPhase::Roll || state.current != gui.myIndex()) {
        logWarning("The dice was tapped while this device's player may not roll");
        disableShot();
        return;
    }
    gui.pauseTimers();
    // Closing the button before the value is drawn keeps one turn to one roll.
    disableShot();
    const int value = Device::current().random().range(1, 7);
    const int seat = gui.myIndex();
    // The message for the other devices is "value;seat": a 4 from seat 2 is sent as "4;2".
    gui.applyLocal({InputKind::Roll, seat, -1, value},
                   [&] { raiseToOthers(code(EnumGame::DiceRoll), std::to_string(value) + ";" + std::to_string(seat)); });
}

void GameDiceController::rollComputerDice(int value) {
    if (controller && controller->matchController) controller->matchController->pauseTimers();
    rollDice(value);
}

void GameDiceController::rollDice(int value) {
    engine().playSound(rollSound);
    steps = value;
    shownValue_ = 0;
    if (diceValueObject) diceValueObject->setActive(false);
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening())
        journal.record({.kind = MatchEventKind::Roll, .time = engine().now(), .seat = seatIndex, .value = value});
    // Without an animation, or at a walk pace below 1, the result appears at once.
    if (!diceAnim || (controller && controller->walkPace < 1.0f)) {
        showRolledValue();
        return;
    }
    diceAnim->setActive(true);
    // A new roll restarts the animation: one roll, one result.
    if (rolling_) engine().killTween(rolling_);
    DiceController2* anim = diceAnim->get<DiceController2>();
    rolling_ = engine().playAnimation(this, *diceAnim, "RollDiceAnimation", [this, anim] {
        rolling_ = 0;
        // Both branches are meant to reach showRolledValue(); finishAnim() gets there through
        // mainDice.
        if (anim) anim->finishAnim();
        else showRolledValue();
    });
}

void GameDiceController::showRolledValue() {
    // The pictures are indexed by steps - 1, so a 6 takes index 5 and values outside 1 to 6 have
    // no picture.
    if (steps < 1 || steps > 6) return;
    if (diceValueObject) {
        diceValueObject->image = diceValueSprites[static_cast<std::size_t>(steps - 1)];
        diceValueObject->setActive(true);
    }
    shownValue_ = steps;
    describe();
    if (diceAnim) diceAnim->setActive(false);
    if (!controller || !controller->matchController) return;
    controller->matchController->restartTimer();
    controller->matchController->rollShown(*this);
}

void DiceController2::finishAnim() {
    if (!mainDice) return;
    if (auto* dice = mainDice->get<GameDiceController>()) dice->showRolledValue();
}

}  // namespace parvanta
