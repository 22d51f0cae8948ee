// The device's one long-lived online connection object. Created with the
// start-up scene and kept across every scene change, it
//   - logs the local player in as a guest (identity and player record),
//   - connects the realtime service, or puts it in offline mode when the
//     device has no network, and brings the player to the menu at once
//     (the lobby is reached meanwhile),
//   - keeps or restores the connection: reconnects in the menu, and when it
//     is lost in an online match abandons the match for the menu, which
//     reconnects (a match against the computer needs no service: it plays in
//     the local room),
//   - owns the room's parts and passes the room's callbacks on to them
//     (session_rooms.cpp): random-table matchmaking with computer fill
//     (Matchmaker), private rooms (session_private_tables.cpp) and the
//     room's computer-move script (RoomComputerScript), and
//   - handles the match messages that concern the connection rather than the
//     board: 171, 173, 174 and 179.
// It is the realtime client's pump: service() is called from update(), so all
// service callbacks arrive on the frame loop.
#pragma once

#include <string>

#include "match/match_inbox.h"
#include "online/guest_login.h"
#include "online/matchmaker.h"
#include "online/next_table.h"
#include "online/reconnect_backoff.h"
#include "online/room_computer_script.h"
#include "online/room_requests.h"
#include "online/social_client.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/realtime.h"
#include "player/local_identity.h"
#include "player/local_player.h"

namespace parvanta {

class OnlineSession : public Behaviour, public RealtimeCallbacks, public LocalIdentity {
public:
    // The table being formed and the local player of this device, which
    // src/app hands in; both outlive the session.
    OnlineSession(NextTable& table, LocalPlayer& me);

    std::string matchNickName() const override { return guest.playerName; }
    // The player chose another name: it is his nick name on the service from
    // now on, and his seat id in the next match.
    void wearPlayerName(const std::string& name);
    void leftMatchRoom() override { matchmaker_.matchRoomLeft(); }

    static constexpr double kMenuWaitStep = 0.1;
    static constexpr double kReconnectWaitStep = 0.2;
    // The start-up scene's wait before the menu, each time it looks again.
    // parvanta-sim's devices keep kMenuWaitStep (their matches' order
    // depends on it); a browser page, where a player waits for the first
    // button, shows the menu at the next frame (app.h: AppOptions).
    double menuWait = kMenuWaitStep;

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
    // Destroys the connection object at once: it stops hearing the service now,
    // its element goes at the end of the frame.
    void destroy();

    void onConnectedToMaster() override;
    void onJoinedLobby() override;
    void onLeftLobby() override;
    void onDisconnected(DisconnectCause cause) override;
    void onEvent(const RealtimeEvent& event) override;

    // --- the room's parts (their callbacks: session_rooms.cpp)
    Matchmaker& matchmaker() { return matchmaker_; }
    RoomComputerScript& roomScript() { return roomScript_; }
    // Presence, friendships and invitations on the same connection.
    SocialClient& social() { return social_; }
    void onJoinRandomFailed(short code, const std::string& message) override;
    void onCreatedRoom() override;
    void onJoinedRoom() override;
    void onPlayerEnteredRoom(const RealtimePlayer& player) override;
    void onPlayerLeftRoom(const RealtimePlayer& player) override;
    void onLeftRoom() override;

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
    GuestIdentity guest;  // known once logged in (guest_login.h)
    bool isInMaster = false;
    bool isInLobby = false;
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
    // A room whose computer moves this device cannot play as the others do
    // is left, and the connection-lost dialog shown.
    void leaveUnplayableRoom();
    void menuWaitStep();
    // The service was lost in an online match: back to the menu, which
    // tells the player and reconnects.
    void abandonLostMatch();
    void reconnectWhenClosed();
    // The kept window's words while the menu waits for its next attempt.
    void showNextAttempt();
    void connectToChat();

    NextTable& table_;
    LocalPlayer& me_;
    MatchInbox& inbox_;
    RoomRequests requests_{*this, {[this] { return guest.playerName; }, [this] { return takeNewGuestName(); }},
                           [this] { cancelRoomRequests(); }};
    RoomComputerScript roomScript_;
    Matchmaker matchmaker_;
    SocialClient social_;
    bool registered_ = false;
    // Menu reconnection: when the next attempt may go, the waits between
    // attempts, and whether the device had a network at the last look.
    bool serviceLost_ = false;
    double nextReconnectAt_ = -1;
    ReconnectBackoff reconnectBackoff_{systemEntropySeed()};
    bool reachableAtLastLook_ = true;
    // This start-up shows the notice of a match lost to a disconnection: it
    // waits for the lobby before the menu replaces it.
    bool tellsOfLostMatch_ = false;
};

}  // namespace parvanta
