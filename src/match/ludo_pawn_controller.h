// One pawn on the screen. The rules live in the match state
// (rules/match_rules.h): this component asks it whether the pawn may move
// and what a move is worth, turns the local player's tap into a move of the
// match, and walks, flies home and lays out the pawns of a square as the
// match controller shows the facts of each move.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"

namespace parvanta {

class GameDiceController;
class LudoGameController;
class LudoPathObjectController;

class LudoPawnController : public Behaviour {
public:
    LudoPawnController() { skipFrames(); }
    Sound killedPawnSound{sounds::kPawnCaptured};
    Sound inHomeSound{sounds::kPawnHome};
    Element* pawnTop = nullptr;
    Element* pawnTopMultiple = nullptr;
    Element* dice = nullptr;
    GameDiceController* diceController = nullptr;
    LudoPawnController* pawnInJoint = nullptr;
    bool mainInJoint = false;
    Element* highlight = nullptr;
    bool isOnBoard = false;
    LudoGameController* ludoController = nullptr;
    std::vector<LudoPathObjectController*> path;
    int currentPosition = -1;
    float singlePathSpeed = 0.13f;
    float MoveToStartPositionSpeed = 0.25f;
    Element* rect = nullptr;
    Vec3 initScale;
    bool isMinePawn = false;
    int index = 0;
    int playerIndex = 0;
    std::vector<Sound> sound{{sounds::kPawnStep1}, {sounds::kPawnStep2}, {sounds::kPawnStep3}};
    Vec2 initPosition;
    int currentAudioSource = 0;

    void awake() override;
    void start() override;

    void showHighlight(bool active);
    // The pawn's accessible name from its colour, number, place and whether
    // it can move now: "Yellow pawn 2, square 14, can move".
    void describe();
    std::string colourName;  // of its seat's colour, set with the colours
    // Asks the match: may this pawn move `steps` now? Highlights it when so.
    bool checkIfCanMove(int steps);
    int getMoveScore(int steps) const;
    // The local player's tap: the move is made and announced to the room.
    void makeMove();
    // The same move without announcing it.
    void makeComputerMove();

    // --- the walks, as the match controller shows a move
    void moveBySteps(int steps);
    void goToStartPosition();
    void goToYard(bool callEnd);
    void setPlayerIndex(int value) { playerIndex = value; }

    // Shown in a joint with `partner` (main: this pawn arrived last), or
    // single again (nullptr).
    void showJoint(LudoPawnController* partner, bool main);

    bool walking() const { return walking_; }
    bool finished() const { return currentPosition >= 0 && currentPosition == lastIndex(); }
    int lastIndex() const { return static_cast<int>(path.size()) - 1; }

private:
    void walkStep(int fromIndex, bool last);
    void moveFinished();
    void playStepSound();
    void makeMove(bool announce);

    bool walking_ = false;
    float stepTime_ = 0.13f;  // of the walk under way
};

// Spreads the pawns of one square so that all stay visible, the local
// player's on top.
void layOutSquare(LudoPathObjectController& square);

}  // namespace parvanta
