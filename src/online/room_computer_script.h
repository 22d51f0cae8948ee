// The room's computer-move script as one device keeps it: the room's creator
// makes it for the room's "bt", every device of the room installs it into the
// table being formed (NextTable::botDiceValues and botDelays), so that all
// of them play the same computer moves. Without network the room, and its
// script, exist on this device alone. The text form: bot_script.h.
#pragma once

#include <string>

#include "online/next_table.h"
#include "platform/random.h"
#include "platform/realtime.h"

namespace parvanta {

class RoomComputerScript {
public:
    RoomComputerScript(NextTable& table, RandomSource& random) : table_(table), random_(random) {}

    // A new script for the table's turn time, as the room's creator makes it.
    std::string generate();
    // Installs a script as the computer seats' dice and pauses. A malformed
    // one is refused with a log line and changes nothing; returns whether
    // `text` was taken.
    bool install(const std::string& text);
    // Installs the script of the room just joined (`offline`: a script made
    // here). False, with a log line, when the room cannot be played: online,
    // a room whose script is missing or unreadable where one is needed, since
    // a script of this device's own would give its computer seats other dice
    // than every other device gives them. The caller leaves the room then.
    bool takeFrom(const RoomState& room, bool offline);

private:
    NextTable& table_;
    RandomSource& random_;
};

}  // namespace parvanta
