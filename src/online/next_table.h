// The table the local player is about to sit at: the menu's choices for the
// next match (mode, table kind, fee, offline or online), and the room as
// matchmaking fills it (the opponents' slots, the ready count, the computer
// script). Matchmaking and the menu's screens write it; src/app turns it into
// the MatchSetup the match scene is given, and the match reads nothing of it.
// One per device, created on first access.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/element.h"
#include "platform/realtime.h"
#include "rules/game_modes.h"

namespace parvanta {

class NextTable {
public:
    static NextTable& current();
    NextTable() = default;
    NextTable(const NextTable&) = delete;
    NextTable& operator=(const NextTable&) = delete;

    // Clears the per-match state so that a new match can be set up.
    void resetAllData();

    // --- choices for the next match
    MyGameMode mode = MyGameMode::Classic;
    MyGameType type = MyGameType::TwoPlayer;
    int requiredPlayers = 4;
    int tableNumber = 0;  // the seats of the table button last pressed
    int payoutCoins = 15000000;
    bool offLineActive = false;
    bool offlineMode = false;
    bool joinedByCode = false;
    std::string privateRoomID;
    bool roomOwner = false;

    // --- lobby and room (three opponent slots; "" is an empty slot)
    std::vector<std::string> opponentsIDs = std::vector<std::string>(3);
    std::vector<std::string> opponentsNames = std::vector<std::string>(3);
    std::vector<Picture> opponentsAvatars = std::vector<Picture>(3);
    int currentPlayersCount = 0;
    int readyPlayersCount = 1;
    int firstPlayerInGame = 0;
    bool masterModeKnown = false;  // the master's ReadyToPlay told the mode
    std::vector<int> botDiceValues;
    std::vector<float> botDelays;
    bool gameSceneStarted = false;
    // Seconds each turn may last.
    float playerTime = 20.0f;
};

}  // namespace parvanta
