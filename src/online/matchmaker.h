// Random-table matchmaking with computer fill, and the start of the match it
// forms. The online session owns one and hands it the room's callbacks once
// the connection's part and the private tables' part have had their say; the
// matchmaker fills the table being formed (NextTable) and the lobby screen
// and loads the match scene. The state machine: matchmaker.cpp; the computer
// fill and the start: matchmaker_start.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/match_inbox.h"
#include "online/lobby_view.h"
#include "online/next_table.h"
#include "online/room_computer_script.h"
#include "online/room_requests.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/random.h"
#include "platform/realtime.h"
#include "player/my_player_data.h"
#include "rules/game_modes.h"

namespace parvanta {

class Matchmaker {
public:
    // The room a device without network plays in when it has to create one.
    static constexpr const char* kOfflineRoomName = "parvantaQuorvelOffline";
    static constexpr double kLobbyWaitStep = 0.05;
    static constexpr double kBotFillDelay = 3.0;
    static constexpr double kStartDelay = 3.0;

    // What matchmaking works with, handed in by its owner.
    struct Links {
        // Runs the timed steps, under their names ("StartGameWithBots", ...).
        Behaviour& timers;
        NextTable& table;
        RoomRequests& requests;
        RoomComputerScript& script;
        RandomSource& random;
        MatchInbox& inbox;
        // The record whose avatar keys name the opponents' pictures.
        const MyPlayerData& record;
        // The device's realtime client, or null.
        std::function<RealtimeClient*()> client;
        // Whether the connection has reached the service's lobby.
        std::function<bool()> atLobby;
        // The lobby screen while it exists, or null.
        std::function<LobbyView*()> lobby;
        // Called just before the match scene loads.
        std::function<void()> matchSceneLoads;
    };

    explicit Matchmaker(Links links) : links_(std::move(links)) {}
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    // The table signature "m": mode name, table kind name, fee in decimal;
    // e.g. ClassicTwoPlayer500.
    static std::string tableSignature(MyGameMode mode, MyGameType type, int fee);

    // The pictures computer players are shown with: against the computer
    // the one computer picture, online one of the pro avatars.
    void setComputerPictures(std::vector<Picture> proAvatars, Picture computerAvatar);

    // --- finding or making a room
    // A random table of the NextTable's signature, or a new room of it when
    // none is free. Only the newest search goes on.
    void joinRoomAndStartGame();
    // Stops the searches still waiting for the lobby.
    void cancelSearch();

    // --- the room's callbacks, as the session passes them on
    void joinRandomFailed();
    void roomCreated();
    // The room was joined, its fee and computer script taken.
    void roomJoined(const RoomState& room);
    void playerEntered(const RealtimePlayer& player);
    void playerLeft(const RealtimePlayer& player);
    void roomLeft();
    // The local player left his match's room: he owns no room any more.
    void matchRoomLeft() { createdRoom_ = false; }
    // Whether this device created the room it is in.
    bool createdRoom() const { return createdRoom_; }

    // --- computer fill and the start (matchmaker_start.cpp)
    // The master waits a while for people before computer players fill in.
    void waitForNewPlayer();
    // The room is closed and every empty slot gets a computer player.
    void loadBots();
    // The master closes the room and starts the match after a count-down.
    void startGame();
    // Loads the match scene, once per table.
    void loadGameScene();

private:
    RealtimeClient* client() const;
    bool offline() const;
    bool inMenu() const;
    // Puts the client in offline mode for a match against the computer.
    void playInLocalRoom();
    void closeRoom();
    void tryToJoinRandomRoom(const PropertyTable& expected);
    void tryToCreateRoom(const RoomOptions& options);
    // Another member of the room takes the first free opponent slot.
    void seatOpponent(const RealtimePlayer& player);
    int firstFreeSlot() const;
    void fillOpponentSlot(int index, const std::string& avatarIndex, const std::string& id);
    void startGameWithBots();
    void addBots();
    void addBot(int i);
    void startGameScene();

    Links links_;
    bool createdRoom_ = false;
    std::vector<Picture> proAvatars_;
    Picture computerAvatar_;
};

}  // namespace parvanta
