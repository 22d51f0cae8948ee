// A component of the match scene: when the match scene starts, the device
// that created the room sends the code-198 message (no payload, unreliable)
// to the others. Every receiver ignores it.
#pragma once

#include "online/next_table.h"
#include "platform/behaviour.h"

namespace parvanta {

class GameInitScript : public Behaviour {
public:
    explicit GameInitScript(const NextTable& table) : table_(table) { skipFrames(); }
    void start() override;

private:
    const NextTable& table_;
};

}  // namespace parvanta
