// The realtime service over the network: every operation of RealtimeClient
// becomes a wire message to parvanta-server, and every server message becomes
// room state and callbacks. The transport may run on a thread of its own;
// this object touches it only from the main thread (poll in service()), except
// for the keep-alive while the app is paused, which may come from the
// KeepAliveTimer's thread and is serialised with the main thread's sends.
//
// Frames are handled one at a time, each one's callbacks delivered before the
// next is handled; while the device's engine is about to load another scene,
// the frames still to handle wait for that scene (see service()).
//
// Offline mode is the same local room as on a device without network: while
// it is on, every call goes to an internal OfflineRealtimeClient.
//
// States: Disconnected -> Opening (transport) -> Greeting (Hello sent) ->
// Ready (Welcome received: "at the master server"). Rooms and the lobby are
// entered from Ready. A closed transport brings every state back to
// Disconnected with one onDisconnected.
//
// Several processes of one deployment: the client is given their addresses
// (server_addresses.h). A join answered kRoomElsewhere is followed there
// (network_realtime_redirect.cpp) without a word to the game, which only
// waits a little longer for its answer.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/offline_realtime.h"
#include "platform/realtime.h"
#include "platform/realtime_callback_queue.h"
#include "platform/realtime_transport.h"
#include "online/server_addresses.h"
#include "wire/realtime_codec.h"

namespace parvanta {

// Calls `tick` every `interval` of real time on a thread that keeps running
// while the app's frames do not (the app is paused). stop() returns only once
// no tick is running and none will start.
class KeepAliveTimer {
public:
    virtual ~KeepAliveTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

class NetworkRealtimeClient final : public RealtimeClient {
public:
    using Clock = std::chrono::steady_clock;
    // A paused app pings this often, so the server and every router between
    // know the connection is alive.
    static constexpr std::chrono::milliseconds kBackgroundPingInterval{2000};
    // Redirects followed in a row for one request of the game (a random
    // join may be sent to one room after another as they fill); one more,
    // or the same room sent elsewhere twice, is taken for a loop between
    // processes, and the request fails.
    static constexpr int kMaxRedirects = 3;

    // `urls`: one server's address, or a deployment's, apart by commas.
    // `keepAlive` may be null: then the client pings only when serviced, and a
    // pause longer than the keep-alive is noticed on resume.
    NetworkRealtimeClient(std::shared_ptr<RealtimeTransport> transport, const std::string& urls,
                          std::shared_ptr<KeepAliveTimer> keepAlive = nullptr);
    ~NetworkRealtimeClient() override;
    NetworkRealtimeClient(const NetworkRealtimeClient&) = delete;
    NetworkRealtimeClient& operator=(const NetworkRealtimeClient&) = delete;

    // The app went to the background (true) or came back (false). While
    // paused, the connection is kept for keepAliveInBackground() seconds of
    // real time and then given up (onDisconnected(Timeout) once serviced).
    void setPaused(bool paused) override;
    bool paused() const;
    // Tests put time where they need it; the default is the steady clock.
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
    // Where the next (or the current) connection goes.
    const std::string& url() const { return addresses_.current(); }

    // --- connection
    bool offlineMode() const override { return offline_.offlineMode(); }
    void setOfflineMode(bool offline) override;
    bool isConnected() const override;
    bool isConnectedAndReady() const override;
    bool isDisconnected() const override;
    void setAuthUserId(const std::string& userId) override;
    void setAuthSecret(const std::string& secret) override { secret_ = secret; }
    void setGameVersion(const std::string& version) override { gameVersion_ = version; }
    bool connectUsingSettings() override;
    void disconnect() override;
    bool reconnectAndRejoin() override;
    bool reconnect() override;
    void setKeepAliveInBackground(float seconds) override;
    float keepAliveInBackground() const override { return keepAliveSeconds_; }
    // Frames leave as soon as they are sent; nothing waits here.
    void sendOutgoingCommands() override {}

    // --- identity
    void setNickName(const std::string& nickName) override;
    const std::string& nickName() const override { return nickName_; }
    void setLocalPlayerProperties(const PropertyTable& properties) override;
    int localActorNumber() const override;

    // --- lobby and rooms
    bool joinLobby(const std::string& lobbyName) override;
    bool joinRandomRoom(const PropertyTable& expected, int maxPlayers) override;
    bool createRoom(const std::string& name, const RoomOptions& options) override;
    bool joinRoom(const std::string& name) override;
    bool joinOrCreateRoom(const std::string& name, const RoomOptions& options) override;
    bool leaveRoom(bool becomeInactive) override;
    bool inRoom() const override;
    const RoomState* currentRoom() const override;
    void setRoomOpen(bool open) override;
    void setRoomVisible(bool visible) override;
    void setRoomProperties(const PropertyTable& properties) override;
    bool isMasterClient() const override;

    bool raiseEvent(std::uint8_t code, const EventPayload& payload, bool reliable) override;
    bool sendSocial(const wire::SocialRequestMessage& request) override;

    // --- callbacks
    void addCallbackTarget(RealtimeCallbacks* target) override;
    void removeCallbackTarget(RealtimeCallbacks* target) override;
    void service() override;
    bool hasPendingCallbacks() const override;

private:
    enum class State { Disconnected, Opening, Greeting, Ready, Closing };
    // Why the transport is being closed, so its Closed event is reported as such.
    enum class CloseReason { None, Client, KeepAliveExpired, GoingOffline, Redirect };

    // --- outgoing (network_realtime_client.cpp)
    bool open(std::optional<wire::ClientMessage> askAfterWelcome);
    void send(const wire::ClientMessage& message);
    bool canEnterRoom() const;
    bool enterRoom(wire::ClientMessage request);
    void closeTransport(CloseReason reason);
    void post(RealtimeCallbackQueue::Callback callback) { callbacks_.post(std::move(callback)); }
    // The current device's engine will load another scene at the end of
    // this frame.
    static bool sceneChangeUnderWay();

    // --- incoming (network_realtime_frames.cpp)
    void onTransportEvent(const TransportEvent& event);
    void onFrame(const std::string& frame);
    void onClosed(const std::string& reason);
    void on(const wire::Welcome& m);
    void on(const wire::LobbyJoined& m);
    void on(const wire::Joined& m);
    void on(const wire::OpFailed& m);
    void on(const wire::PlayerEntered& m);
    void on(const wire::PlayerLeft& m);
    void on(const wire::MasterSwitched& m);
    void on(const wire::RoomPropertiesChanged& m);
    void on(const wire::PlayerPropertiesChanged& m);
    void on(const wire::Event& m);
    void on(const wire::LeftRoom& m);
    void on(const wire::Error& m);
    void on(const wire::Pong& m);
    template <wire::SocialEvent M>
    void on(const M& m) {
        post([m](RealtimeCallbacks& t) { t.onSocialEvent(wire::SocialEventMessage{m}); });
    }
    RealtimePlayer* findPlayer(int actorNumber);
    void reportFailure(wire::FailedOp op, short code, const std::string& message);

    // --- redirects (network_realtime_redirect.cpp)
    bool followRedirect(const wire::OpFailed& m);
    bool askRandomAgain(const wire::OpFailed& m);
    void reopenAfterRedirect();
    void greetAfterRedirect();
    wire::FailedOp requestedOp(wire::FailedOp answered) const;
    void remember(const wire::SocialRequestMessage& request);

    // --- keep-alive (network_realtime_keepalive.cpp)
    void keepAliveTick();

    std::shared_ptr<RealtimeTransport> transport_;
    ServerAddresses addresses_;
    std::shared_ptr<KeepAliveTimer> keepAliveTimer_;
    std::function<Clock::time_point()> now_;
    OfflineRealtimeClient offline_;

    State state_ = State::Disconnected;
    CloseReason closeReason_ = CloseReason::None;
    // Sent once the welcome has come: the rejoin, or the request a redirect
    // carries to the process that holds the room.
    std::optional<wire::ClientMessage> askAfterWelcome_;
    bool joinPending_ = false;
    bool leaving_ = false;
    bool inLobby_ = false;

    std::string userId_;
    std::string secret_;  // goes out in the Hello only
    std::string gameVersion_;
    std::string nickName_;
    PropertyTable properties_;
    float keepAliveSeconds_ = 0;

    std::optional<RoomState> room_;
    int actor_ = 0;
    // What reconnectAndRejoin asks for: the last room and the token that
    // proves the seat in it is ours.
    std::string lastRoom_;
    std::string lastSeatToken_;

    // The game's last random join, asked again when the room it was sent to
    // has filled by the time this client gets there.
    std::optional<wire::JoinRandom> lastRandom_;
    std::optional<std::string> lobby_;  // the lobby the game joined, if any
    // What the game asked for, when a redirect turned it into a join by name.
    std::optional<wire::FailedOp> redirectedOp_;
    int redirects_ = 0;
    std::string redirectedRoom_;  // the room of the last redirect followed
    bool redirecting_ = false;  // from the redirect's close to the new welcome
    // The social requests a new connection after a redirect makes again:
    // the game saw no disconnection and will not.
    std::optional<wire::Subscribe> subscription_;
    std::optional<wire::SetStatus> status_;

    RealtimeCallbackQueue callbacks_;
    // Polled and not yet handled: held while a scene change is under way.
    std::deque<TransportEvent> unhandled_;

    // Shared with the keep-alive thread: every use of the transport that may
    // happen while paused, and the pause bookkeeping.
    mutable std::mutex mutex_;
    bool paused_ = false;
    bool linkOpen_ = false;  // the transport has opened and not been closed
    bool keepAliveExpired_ = false;
    Clock::time_point pausedSince_{};
    Clock::time_point lastPing_{};
};

}  // namespace parvanta
