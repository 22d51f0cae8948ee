// An on/off switch: a tap flips it. The element's value is its state (1 on);
// each change is told to the handlers attached at that moment, so a state
// set before any handler is attached tells nobody.
#pragma once

#include "ui/game_setup_controller.h"

namespace parvanta {

class SwitchToggle : public ModeToggle {
public:
    void awake() override;
};

}  // namespace parvanta
