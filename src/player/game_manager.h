// The shared game state: how screens and scenes hand state to each other.
// One per device, created on first access, never destroyed while the device
// lives. References to screen objects are non-owning and belong to the scene
// that registered them; a scene clears what it registered when it unloads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/element.h"
#include "platform/realtime.h"
#include "rules/game_modes.h"

namespace parvanta {

class GameManager {
public:
    static GameManager& Instance();
    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Clears the per-match state so that a new match can be set up.
    void resetAllData();

    // --- links to long-lived objects (set by each object when created)
    Element* reconnectingWindow = nullptr;  // kept across scenes; shown while the menu reconnects
    Element* matchPlayerObject = nullptr;

    // --- menu widgets shared by several menu screens
    Element* noCoinsDialog = nullptr;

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
