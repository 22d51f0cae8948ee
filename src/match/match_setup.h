// What a match needs to begin, as one value: made by the table matchmaking
// formed (a random table, a private room or an offline table) and handed to
// the match scene, which reads nothing else of how the table came to be.
#pragma once

#include <string>
#include <vector>

#include "platform/element.h"
#include "rules/game_modes.h"
#include "rules/match_state.h"

namespace parvanta {

struct SeatSetup {
    std::string id;  // the seat's nick name in the room; computer seats are computer ids
    std::string name;
    Picture avatar;
};

struct MatchSetup {
    MyGameMode mode = MyGameMode::Classic;
    // A guest of a private room learns the mode from the master's
    // ReadyToPlay once the match scene has started; until then it is false.
    bool modeKnown = true;
    MyGameType type = MyGameType::TwoPlayer;
    int fee = 0;
    bool offline = false;
    bool roomOwner = false;
    // Seats that must be ready before the first turn.
    int requiredPlayers = 2;
    // The local seat first, then the other seats in the order matchmaking
    // filled them; the match orders them the same way on every device.
    std::vector<SeatSetup> seats;
    // The seat, in the match's order, that has the first turn.
    int firstSeat = 0;
    // The room's computer-move script: the computer seats' dice and pauses.
    ComputerScript computerScript;
    // Seconds each turn may last.
    float turnSeconds = 20.0f;
    // The local player's ring running out ends his turn; not on a device
    // playing without a network (the menu's offline mode), where he takes
    // his time.
    bool timeoutEndsTurn = true;
};

}  // namespace parvanta
