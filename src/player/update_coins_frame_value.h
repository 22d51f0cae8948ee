// A coin label that follows the balance by itself: it observes the local
// player's wallet from its creation until it goes, and rewrites its text
// whenever the balance it shows is no longer the balance, so screens that
// change coins need not know the label exists.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class Wallet;

class UpdateCoinsFrameValue : public Behaviour {
public:
    UpdateCoinsFrameValue() { skipFrames(); }

    // The balance last shown; a balance of 0 before any other leaves the
    // label as designed.
    int currentValue = 0;
    Element* text = nullptr;

    void awake() override;
    void onDestroy() override;

private:
    void show(int coins);

    Wallet* wallet_ = nullptr;  // the device's, which outlives its elements
    int watch_ = 0;
};

}  // namespace parvanta
