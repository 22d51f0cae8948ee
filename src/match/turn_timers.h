// The seats' turn rings as the match shows them: the ring of the seat whose
// turn the screen shows runs, the others are hidden; a roll or a walk being
// shown pauses it, and the next step of the same turn starts it again.
#pragma once

#include <memory>
#include <vector>

#include "platform/element.h"

namespace parvanta {

class PlayerObject;

class TurnTimers {
public:
    // The rings of the four screen slots, set by the scene builder.
    std::vector<Element*> rings;

    // Every ring's turn length, and whether the local one running out ends
    // his turn.
    void configure(float turnSeconds, bool timeoutEndsTurn);
    // Shows the ring of `current` alone.
    void start(const std::vector<std::shared_ptr<PlayerObject>>& seats, const PlayerObject* current);
    void stopAll();
    void pause(const PlayerObject* current);
    void restart(const PlayerObject* current);
};

}  // namespace parvanta
