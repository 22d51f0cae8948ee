// A seat slot's dice. The local player's (slot 0) is a button he taps to
// roll: the tap becomes a roll of the match. Every dice shows the rolls of
// its seat as the match controller presents them, whoever made them (the
// local player, a computer seat, another device): the same animation, then
// the face, then the match controller goes on to move selection.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "platform/tween.h"

namespace parvanta {

class LudoGameController;

class GameDiceController : public Behaviour {
public:
    GameDiceController() { skipFrames(); }
    std::vector<Picture> diceValueSprites{"dice/1", "dice/2", "dice/3", "dice/4", "dice/5", "dice/6"};
    Element* arrowObject = nullptr;
    Element* diceValueObject = nullptr;
    Element* diceAnim = nullptr;
    bool isMyDice = false;
    Element* LudoController = nullptr;
    LudoGameController* controller = nullptr;
    int player = 1;
    Element* button = nullptr;
    int steps = 0;
    Sound rollSound{sounds::kDiceRoll};
    int seatIndex = -1;  // the seat sitting at this slot, for replays

    void awake() override;
    void start() override;

    void enableShot();
    void disableShot();
    void tapped();  // the local player rolls
    void rollComputerDice(int value);
    void rollDice(int value);
    void showRolledValue();
    bool rolling() const { return rolling_ != 0; }
    // The seat's colour, for the die's accessible name.
    void setColourName(std::string name);

private:
    // "Roll the dice" while it takes a roll, then what it shows.
    void describe();

    TweenId rolling_ = 0;
    std::string colourName_;
    int shownValue_ = 0;  // the face showing, 0 for none
};

// Sits on the rolling dice; the animation's last frame calls finishAnim.
class DiceController2 : public Behaviour {
public:
    DiceController2() { skipFrames(); }
    Element* mainDice = nullptr;
    void finishAnim();
};

}  // namespace parvanta
