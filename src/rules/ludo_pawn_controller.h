// One pawn. It decides whether it may move a number of steps, scores that
// move for computer seats, walks its path square by square and, on landing,
// applies the square's rules (capture, joint, protected square, home) and
// decides how the turn goes on. Every device runs this for every seat: the
// local player's taps, moves received from other devices and computer seats
// all end in the same walking and landing code.
#pragma once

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
    Sound killedPawnSound{"pawn-captured"};
    Sound inHomeSound{"pawn-home"};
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
    bool myTurn = false;
    int playerIndex = 0;
    std::vector<Sound> sound{{"step-1"}, {"step-2"}, {"step-3"}};
    Vec2 initPosition;
    bool canMakeJoint = false;
    int currentAudioSource = 0;

    void awake() override;

    void Highlight(bool active);
    bool CheckIfCanMove(int steps);
    int GetMoveScore(int steps) const;
    void MakeMove();
    void MakeMovePC();
    void MoveBySteps(int steps);
    void GoToStartPosition();
    void GoToInitPosition(bool callEnd);
    void setPlayerIndex(int value) { playerIndex = value; }

    // Whether the pawn could move, without highlighting it. With lockOn the
    // seat's home lock is applied as it stands.
    bool canMove(int steps, bool lockOn) const;
    bool walking() const { return walking_; }
    bool finished() const { return currentPosition >= 0 && currentPosition == lastIndex(); }
    int lastIndex() const { return static_cast<int>(path.size()) - 1; }

private:
    void walk();
    void walkStep(int fromIndex, bool last);
    void MoveFinished();
    void evaluateLanding();
    void formJoint(LudoPawnController& partner);
    void dissolveJoint();
    void capture(LudoPawnController& victim, LudoPathObjectController& square);
    void playStepSound();
    void reportMove(int from, int to);

    bool walking_ = false;
    bool landingWaitsForPartner_ = false;
};

// Spreads the pawns of one square so that all stay visible, the local
// player's on top.
void layOutSquare(LudoPathObjectController& square);

}  // namespace parvanta
