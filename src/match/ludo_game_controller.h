// The rules controller of the match screen. The rules themselves are the
// match state's (rules/match_rules.h, match_apply.h); this component is
// their face and hands: it highlights the pawns a roll left movable, turns
// received rolls and moves into inputs of the match, and plays the computer
// seats from the room's shared script (dice values and thinking delays, the
// same on every device, read through botCounter), timing each of their
// steps as a person would see it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/realtime.h"

namespace parvanta {

class MatchController;
class LudoPawnController;

class LudoGameController : public Behaviour, public RealtimeCallbacks {
public:
    LudoGameController() { skipFrames(); }
    std::vector<Element*> dice;
    Element* matchElement = nullptr;
    MatchController* matchController = nullptr;
    std::vector<LudoPawnController*> Pawns1, Pawns2, Pawns3, Pawns4;
    Element* gameBoard = nullptr;
    Element* gameBoardScaler = nullptr;
    Element* homeCelebration = nullptr;
    // The roll being shown (the match state holds the rules' own).
    int steps = 5;
    std::vector<LudoPawnController*> botPawns;
    // Walks and rolls take this share of their time; less than 1 while the
    // screen catches up with the match.
    float walkPace = 1.0f;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Shows move selection for a roll: `movable` from the match state (bit p:
    // pawn p), highlighted for the local player.
    void highlightPawnsToMove(int player, int steps, std::uint8_t movable);
    void unhighlight();
    // The local player's turn begins (his dice armed) or ends (disarmed).
    void setMyTurn();
    void setOpponentTurn();
    // Makes sure the computer seat whose turn it is takes its next step, after
    // its scripted thinking time (at once for a move without a choice).
    void computerTurn();
    void rollDiceWithDelay();
    void movePawn(LudoPawnController* pawn, bool delay);
    void sendFinishTurnWithDelay();

    // Rolls and moves of other devices' players become inputs of the match.
    void onEvent(const RealtimeEvent& event) override;

private:
    bool stepStillDue() const;
    std::int64_t stepFor_ = -1;  // the match input count the computer's next step belongs to
};

}  // namespace parvanta
