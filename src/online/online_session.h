// The device's one long-lived online connection object. Created with the
// start-up scene and kept across every scene change, it
//   - logs the local player in as a guest (identity and player record),
//   - connects the realtime service, or puts it in offline mode when the
//     device has no network, and brings the player to the menu once the
//     service's lobby is reached (at once in offline mode),
//   - keeps or restores the connection: reconnects in the menu, abandons the
//     match and starts over from the start-up scene when it is lost in one,
//   - runs random-table matchmaking with computer fill (see
//     session_matchmaking.cpp for the state machine), private rooms
//     (session_private_tables.cpp) and the room's computer-move script
//     (session_room_script.cpp), and
//   - handles the match messages that concern the connection rather than the
//     board: 171, 173, 174 and 179.
// It is the realtime client's pump: service() is called from update(), so all
// service callbacks arrive on the frame loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/random.h"
#include "platform/realtime.h"
#include "online/guest_login.h"
#include "online/reconnect_backoff.h"
#include "online/room_requests.h"
#include "match/match_room.h"
#include "player/local_identity.h"
#include "rules/game_modes.h"

namespace parvanta {

class LobbyView;

class OnlineSession : public Behaviour, public RealtimeCallbacks, public LocalIdentity {
public:
    std::string matchNickName() const override { return guest.playerName; }
    void leftMatchRoom() override { roomOwner = false; }

    // The room a device without network plays in when it has to create one.
    static constexpr const char* kOfflineRoomName = "parvantaQuorvelOffline";
    static constexpr double kMenuWaitStep = 0.1;
    static constexpr double kReconnectWaitStep = 0.2;
    static constexpr double kLobbyWaitStep = 0.05;
    static constexpr double kBotFillDelay = 3.0;
    static constexpr double kStartDelay = 3.0;

    // --- lifecycle
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;
    // Callbacks waiting in the service are work for the very next frame.
    double nextWakeIn() const override;

    // --- login and connection (session_connection.cpp; the login itself: guest_login.h)
    void login();
    void connectToService();
    void getPlayerDataRequest();
    void loadSceneMenu();
    void mainReconnect();
    // The menu lost the service and has not reached it again: online play
    // cannot go ahead.
    bool serviceLost() const { return serviceLost_; }
    // A reason to think the service may be back (the app is in the
    // foreground again): the next attempt goes at once.
    void reconnectNow();
    // The kept "Reconnecting..." window, shown while the menu reconnects.
    void showReconnecting(bool shown);
    void disconnectFromService();
    void switchUser();
    // Destroys the connection object at once: it stops hearing the service now,
    // its element goes at the end of the frame.
    void destroy();

    void onConnectedToMaster() override;
    void onJoinedLobby() override;
    void onLeftLobby() override;
    void onDisconnected(DisconnectCause cause) override;
    void onEvent(const RealtimeEvent& event) override;

    // --- random-table matchmaking and computer fill (session_matchmaking.cpp;
    // the computer-move script: session_room_script.cpp)
    void joinRoomAndStartGame();
    void tryToJoinRandomRoom(const PropertyTable& expected);
    void onJoinRandomFailed(short code, const std::string& message) override;
    void tryToCreateGameAfterFailedToJoinRandom(const RoomOptions& options);
    void onCreatedRoom() override;
    void onJoinedRoom() override;
    void onPlayerEnteredRoom(const RealtimePlayer& player) override;
    void onPlayerLeftRoom(const RealtimePlayer& player) override;
    void onLeftRoom() override;
    void waitForNewPlayer();
    void startGameWithBots();
    void loadBots();
    void addBots();
    void addBot(int i);
    int getFirstFreeSlot() const;
    void fillOpponentSlot(int index, const std::string& avatarIndex, const std::string& id);
    std::string generateBotMoves();
    // Installs a script as the computer seats' dice and pauses. A malformed
    // one is refused with a log line and changes nothing; returns whether
    // `data` was taken.
    bool extractBotMoves(const std::string& data);
    void startGame();
    void startGameScene();
    void loadGameScene();

    // The table signature "m": mode name, table kind name, fee in decimal;
    // e.g. ClassicTwoPlayer500.
    static std::string tableSignature(MyGameMode mode, MyGameType type, int fee);

    // --- private tables and the room requests' failures
    // (session_private_tables.cpp; the requests: room_requests.h)
    // Creates a room named by a new six-digit code (another code when that
    // one names a room already).
    void createPrivateRoom();
    // Joins an existing room by its name (the join-by-code dialog).
    void joinRoomByName(const std::string& name);
    // Forgets every room request still waiting to be asked again: the
    // player left the lobby before the service took it.
    void cancelRoomRequests();
    void onJoinRoomFailed(short code, const std::string& message) override;
    void onCreateRoomFailed(short code, const std::string& message) override;
    // Whether the failure just reported was a refused nick name that this
    // object answered by asking again under a new name: screens that show
    // join failures leave that one alone. (This object hears the service
    // before any screen: it registers when the start-up scene is built.)
    bool retriedRefusal(short code) const;

    // --- fields
    std::vector<Picture> basicAvatarSprites;
    std::vector<Picture> proAvatarSprites;
    Picture computerAvatarSprite;
    GuestIdentity guest;  // known once logged in (guest_login.h)
    bool isInMaster = false;
    bool isInLobby = false;
    bool roomOwner = false;
    // The running match, whose homes a late ReadyToPlay locks; src/app
    // sets it while the match scene shows its seats.
    void followMatch(HomeLocks* match) { match_ = match; }
    bool imReady = false;
    // Shown on the start-up screen after a match was lost to a disconnection.
    // Set by the scene builder before the object wakes; read only then.
    Element* tipDisconnect = nullptr;
    // The lobby players wait in between matches (a lobby of the SQL kind).
    std::string customLobby = "customLobby";
    std::string gameVersion = "1";

private:
    // A new guest name for a refused one: saved, worn from now on; returned.
    std::string takeNewGuestName();
    // A private-room guest whose coins do not cover the room's fee leaves
    // before the match can charge him; returns false then.
    bool guestCoversPrivateFee(const RoomState& room);

    // The device's realtime client; null (and logged) when none is installed.
    RealtimeClient* client() const;
    bool offline() const;
    bool inScene(const char* name) const;
    LobbyView* lobbyScreen() const;
    void closeRoom();
    // Installs the room's computer-move script "bt" (offline: a script made
    // here). Online, a room whose script is missing or unreadable, where one
    // is needed, is left and the connection-lost dialog shown: this device
    // would play other computer moves than everybody else. False then.
    bool takeRoomScript(const RoomState& room);
    // Another member of the room takes the first free opponent slot.
    void seatOpponent(const RealtimePlayer& player);
    void menuWaitStep();
    void reconnectWhenClosed();
    // The kept window's words while the menu waits for its next attempt.
    void showNextAttempt();
    void connectToChat();

    RoomRequests requests_{*this, {[this] { return guest.playerName; }, [this] { return takeNewGuestName(); }},
                           [this] { cancelRoomRequests(); }};
    bool registered_ = false;
    // Menu reconnection: when the next attempt may go, the waits between
    // attempts, and whether the device had a network at the last look.
    bool serviceLost_ = false;
    double nextReconnectAt_ = -1;
    ReconnectBackoff reconnectBackoff_{systemEntropySeed()};
    bool reachableAtLastLook_ = true;
    HomeLocks* match_ = nullptr;
};

}  // namespace parvanta
