// The rules controller of a match. After every roll this device drives, it
// finds the current seat's movable pawns, applies the three-sixes rule, moves
// by itself when there is no real choice, and plays computer seats from the
// room's shared script of dice values and delays (the same on every device,
// consumed through botCounter, so every device makes the same computer moves
// without a message). It also replays the rolls and moves of other devices.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/realtime.h"
#include "rules/mini_game.h"

namespace parvanta {

class GameGUIController;
class LudoPawnController;

class LudoGameController : public Behaviour, public RealtimeCallbacks, public IMiniGame {
public:
    LudoGameController() { skipFrames(); }
    std::vector<Element*> dice;
    Element* GameGui = nullptr;
    GameGUIController* gUIController = nullptr;
    std::vector<LudoPawnController*> Pawns1, Pawns2, Pawns3, Pawns4;
    Element* gameBoard = nullptr;
    Element* gameBoardScaler = nullptr;
    Element* homeFinishCelebrtn = nullptr;
    int steps = 5;
    bool nextShotPossible = false;
    int SixStepsCount = 0;
    int finishedPawns = 0;
    int botCounter = 0;
    std::vector<LudoPawnController*> botPawns;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void HighlightPawnsToMove(int player, int steps);
    void Unhighlight();
    void setMyTurn() override;
    void setOpponentTurn() override;
    void CheckShot() override;
    void BotTurn(bool first) override;
    void RollDiceWithDelay();
    void movePawn(LudoPawnController* pawn, bool delay);
    void sendFinishTurnWithDelay();

    // Received rolls and moves wait in the match controller's queue until
    // this device has played up to the point the sender was at; then they
    // are applied here.
    void OnEvent(const RealtimeEvent& event) override;
    void ApplyMessage(const RealtimeEvent& event);
    bool animating() const;

private:
    float scriptedDelay() const;
    LudoPawnController* seatPawn(int seat, int pawn) const;
};

}  // namespace parvanta
