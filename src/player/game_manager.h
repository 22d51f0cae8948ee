// The shared game state: how screens and scenes hand state to each other.
// One per device, created on first access, never destroyed while the device
// lives. References to screen objects are non-owning and belong to the scene
// that registered them; a scene clears what it registered when it unloads.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/element.h"
#include "platform/realtime.h"
#include "rules/game_modes.h"
#include "player/my_player_data.h"

namespace parvanta {

class PlayerObject;
class connectionManager;
class LocalIdentity;
class ControlAvatars;
class ConnectionLostController;
class FacebookManager;
class IAPController;
class InitMenuScript;

class GameManager {
public:
    static GameManager& Instance();

    // Clears the per-match state so that a new match can be set up.
    void resetAllData();
    // Stores the avatar key in the local player's service properties; it
    // travels with the player when he next joins a room.
    void setAvatarforPhoton(const std::string& avatarindex);

    // --- local player and identity
    MyPlayerData myPlayerData;
    std::string nameMy;
    Picture avatarMy;
    Picture facebookAvatar;  // there is no social login: stays none
    PropertyTable myCustomProperties;
    bool logged = false;

    // --- links to long-lived objects (set by each object when created)
    connectionManager* connManager = nullptr;
    LocalIdentity* identity = nullptr;  // the same object, as the match sees it
    ConnectionLostController* connectionLost = nullptr;
    Element* reconnectingWindow = nullptr;  // kept across scenes; shown while the menu reconnects
    FacebookManager* facebookManager = nullptr;
    ControlAvatars* controlAvatars = nullptr;
    IAPController* IAPControl = nullptr;
    InitMenuScript* initMenuScript = nullptr;
    Element* matchPlayerObject = nullptr;
    Element* invitationDialog = nullptr;

    // --- menu widgets shared by several menu screens
    Element* coinsTextMenu = nullptr;
    Element* coinsTextShop = nullptr;
    Element* diamondsTextMenu = nullptr;
    Element* diamondsTextShop = nullptr;
    Element* noCoinsdialog = nullptr;
    Element* noDiamondsdialog = nullptr;
    Element* purchaseConfrmDialog = nullptr;
    Element* purchsCnfrmBtn = nullptr;
    Element* purchaseSuccesDialog = nullptr;
    Element* purchaseFailedDialog = nullptr;
    Element* coinsRewardDialog = nullptr;
    Element* coinsRwdCntText = nullptr;
    Element* diamondsRewardDialog = nullptr;
    Element* diamondsRwdCntText = nullptr;
    Element* adsFreeBtn = nullptr;
    Element* MatchPlayersCanvas = nullptr;  // the match lobby screen's canvas
    Element* myAvatarGameObject = nullptr;  // the menu header's avatar image
    Element* myNameGameObject = nullptr;    // the menu header's name text

    // --- choices for the next match
    MyGameMode mode = MyGameMode::Classic;
    MyGameType type = MyGameType::TwoPlayer;
    int requiredPlayers = 4;
    int tableNumber = 0;  // the seats of the table button last pressed
    int payoutCoins = 15000000;
    bool offLineActive = false;
    bool offlineMode = false;
    bool JoinedByID = false;
    std::string privateRoomID;
    bool roomOwner = false;
    bool inviteFriendActivated = false;  // the next table is a friend's challenge

    // --- lobby and room (three opponent slots; "" is an empty slot)
    std::vector<std::string> opponentsIDs = std::vector<std::string>(3);
    std::vector<std::string> opponentsNames = std::vector<std::string>(3);
    std::vector<Picture> opponentsAvatars = std::vector<Picture>(3);
    Picture avatarOpponent;
    int currentPlayersCount = 0;
    int readyPlayersCount = 1;
    int firstPlayerInGame = 0;
    bool masterModeKnown = false;  // the master's ReadyToPlay told the mode
    std::vector<int> botDiceValues;
    std::vector<float> botDelays;
    std::string GameScene;
    bool gameSceneStarted = false;
    std::string invitationID;
    std::vector<std::pair<std::string, std::string>> friendsStatuses;

    // --- the running match (set up when the match scene starts)
    std::vector<std::shared_ptr<PlayerObject>> playerObjects;
    bool needToKillOpponentToEnterHome = false;
    float playerTime = 20.0f;
};

}  // namespace parvanta
