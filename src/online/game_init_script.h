// A component of the match scene: when the match scene starts, the device
// that created the room sends the code-198 message (no payload, unreliable)
// to the others. Every receiver ignores it.
#pragma once

#include "platform/behaviour.h"

namespace parvanta {

class GameInitScript : public Behaviour {
public:
    GameInitScript() { skipFrames(); }
    void start() override;
};

}  // namespace parvanta
