// The turn interface through which the match controller drives the rules
// controller.
#pragma once

namespace parvanta {

class IMiniGame {
public:
    virtual ~IMiniGame() = default;
    virtual void setMyTurn() = 0;        // start the local player's turn
    virtual void setOpponentTurn() = 0;  // end the local player's turn
    virtual void CheckShot() = 0;        // not supported
    virtual void BotTurn(bool first) = 0;
};

}  // namespace parvanta
