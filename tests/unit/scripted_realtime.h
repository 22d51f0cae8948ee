// An online realtime service for one headless phone, played by the test: the
// connection reaches the master server and the lobby at once, rooms that
// "exist on the service" are set up by the test with their other members,
// a room request can be refused with a chosen failure code, and every
// request and raised event is written down. Callbacks wait for service(),
// as they do with a real client.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/realtime.h"
#include "platform/realtime_callback_queue.h"
#include "wire/realtime_codec.h"
#include "unit/connection_fixture.h"

namespace parvanta::appdev {

class ScriptedRealtimeClient final : public RealtimeClient {
public:
    struct Request {
        std::string op;  // joinRandom, create, join, joinOrCreate, leave
        std::string name;
        std::string nickName;  // the nick name the request was made under
        RoomOptions options;
        PropertyTable expected;
    };
    struct Raised {
        std::uint8_t code;
        EventPayload payload;
        bool reliable;
    };

    // --- what the test sets up
    std::map<std::string, RoomState> serviceRooms;  // other members only
    std::deque<short> refusals;                     // failure codes for the next room requests
    bool busy = false;                              // refuses room requests, as while a leave is under way
    bool down = false;                              // refuses every connection, as a stopped server does
    int connectAttempts = 0;
    std::vector<Request> requests;
    std::vector<Raised> raised;
    std::vector<wire::SocialRequestMessage> social;  // every social request sent

    static RealtimePlayer remotePlayer(int actor, const std::string& nick, const std::string& avatar = "bs2") {
        return RealtimePlayer{actor, nick, "user-" + nick, PropertyTable{{"AvatarIndex", avatar}}, false, false};
    }
    // Another player enters the current room.
    void playerEnters(const RealtimePlayer& player) {
        if (!room_) return;
        room_->players.push_back(player);
        post([player](RealtimeCallbacks& t) { t.onPlayerEnteredRoom(player); });
    }
    // The service tells of an arrival of a member already in the room list
    // (a repeated or late frame): only the callback, the list stays.
    void repeatsArrival(const RealtimePlayer& player) {
        post([player](RealtimeCallbacks& t) { t.onPlayerEnteredRoom(player); });
    }
    // A match message from another member of the current room.
    void receive(std::uint8_t code, EventPayload payload = {}, int senderActor = 1) {
        RealtimeEvent event{code, std::move(payload), senderActor, "sender"};
        post([event](RealtimeCallbacks& t) { t.onEvent(event); });
    }
    // The server goes away: an open connection drops (one already closed,
    // for the local room of offline mode, hears nothing). Connections stay
    // refused while `down`.
    void drops() {
        if (!connected_) return;
        connected_ = false;
        room_.reset();
        post([](RealtimeCallbacks& t) { t.onDisconnected(DisconnectCause::ServerDisconnect); });
    }
    // A social event from the server.
    void socialEvent(wire::SocialEventMessage event) {
        post([event](RealtimeCallbacks& t) { t.onSocialEvent(event); });
    }
    template <class M>
    std::vector<M> sentSocial() const {
        std::vector<M> sent;
        for (const auto& request : social)
            if (const M* m = std::get_if<M>(&request)) sent.push_back(*m);
        return sent;
    }
    bool raisedCode(std::uint8_t code) const {
        return std::any_of(raised.begin(), raised.end(), [code](const Raised& r) { return r.code == code; });
    }

    // --- connection
    bool offlineMode() const override { return offline_; }
    // Offline, the connection is closed and rooms are made on the device,
    // unseen by the service.
    void setOfflineMode(bool offline) override {
        offline_ = offline;
        if (offline) connected_ = false;
        if (offline) post([](RealtimeCallbacks& t) { t.onConnectedToMaster(); });
    }
    bool isConnected() const override { return connected_ || offline_; }
    bool isConnectedAndReady() const override { return isConnected(); }
    bool isDisconnected() const override { return !isConnected(); }
    void setAuthUserId(const std::string& userId) override { userId_ = userId; }
    void setGameVersion(const std::string&) override {}
    bool connectUsingSettings() override {
        ++connectAttempts;
        if (down) {
            post([](RealtimeCallbacks& t) { t.onDisconnected(DisconnectCause::ConnectFailed); });
            return true;
        }
        connected_ = true;
        post([](RealtimeCallbacks& t) { t.onConnectedToMaster(); });
        return true;
    }
    void disconnect() override {
        connected_ = false;
        offline_ = false;
        room_.reset();
        post([](RealtimeCallbacks& t) { t.onDisconnected(DisconnectCause::ClientDisconnect); });
    }
    bool reconnectAndRejoin() override { return false; }
    bool reconnect() override { return connectUsingSettings(); }
    void setKeepAliveInBackground(float seconds) override { keepAlive_ = seconds; }
    float keepAliveInBackground() const override { return keepAlive_; }
    void sendOutgoingCommands() override {}

    // --- identity
    void setNickName(const std::string& nickName) override { nickName_ = nickName; }
    const std::string& nickName() const override { return nickName_; }
    void setLocalPlayerProperties(const PropertyTable& properties) override { properties_ = properties; }
    int localActorNumber() const override { return actor_; }

    // --- lobby and rooms
    bool joinLobby(const std::string&) override {
        if (!connected_) return false;
        post([](RealtimeCallbacks& t) { t.onJoinedLobby(); });
        return true;
    }
    bool joinRandomRoom(const PropertyTable& expected, int) override {
        if (!ready()) return false;
        if (offline_) {
            RoomOptions local;
            local.customProperties = expected;
            create("OfflineRoom", local);
            return true;
        }
        record("joinRandom").expected = expected;
        if (refuse([](RealtimeCallbacks& t, short c) { t.onJoinRandomFailed(c, "refused"); })) return true;
        for (auto& [name, room] : serviceRooms)
            if (room.isOpen && room.isVisible && matches(room, expected)) return enter(name);
        post([](RealtimeCallbacks& t) { t.onJoinRandomFailed(wire::kNoRandomMatchFound, "No match found"); });
        return true;
    }
    bool createRoom(const std::string& name, const RoomOptions& options) override {
        if (!ready()) return false;
        if (offline_) {
            create(name.empty() ? "OfflineRoom" : name, options);
            return true;
        }
        record("create", name).options = options;
        if (refuse([](RealtimeCallbacks& t, short c) { t.onCreateRoomFailed(c, "refused"); })) return true;
        if (!name.empty() && serviceRooms.count(name)) {
            post([](RealtimeCallbacks& t) { t.onCreateRoomFailed(wire::kGameIdAlreadyExists, "exists"); });
            return true;
        }
        create(name.empty() ? "room-" + std::to_string(++roomCounter_) : name, options);
        return true;
    }
    bool joinRoom(const std::string& name) override {
        if (!ready()) return false;
        record("join", name);
        if (refuse([](RealtimeCallbacks& t, short c) { t.onJoinRoomFailed(c, "refused"); })) return true;
        if (serviceRooms.count(name)) return enter(name);
        post([](RealtimeCallbacks& t) { t.onJoinRoomFailed(wire::kGameDoesNotExist, "Game does not exist"); });
        return true;
    }
    bool joinOrCreateRoom(const std::string& name, const RoomOptions& options) override {
        if (!ready()) return false;
        record("joinOrCreate", name).options = options;
        if (refuse([](RealtimeCallbacks& t, short c) { t.onJoinRoomFailed(c, "refused"); })) return true;
        if (serviceRooms.count(name)) return enter(name);
        create(name, options);
        return true;
    }
    bool leaveRoom(bool) override {
        if (!room_) return false;
        record("leave", room_->name);
        room_.reset();
        post([](RealtimeCallbacks& t) { t.onLeftRoom(); });
        return true;
    }
    bool inRoom() const override { return room_.has_value(); }
    const RoomState* currentRoom() const override { return room_ ? &*room_ : nullptr; }
    void setRoomOpen(bool open) override {
        if (room_) room_->isOpen = open;
    }
    void setRoomVisible(bool visible) override {
        if (room_) room_->isVisible = visible;
    }
    void setRoomProperties(const PropertyTable& properties) override {
        if (room_)
            for (const auto& [key, value] : properties) room_->properties[key] = value;
    }
    bool isMasterClient() const override { return room_ && room_->masterActor == actor_; }

    bool raiseEvent(std::uint8_t code, const EventPayload& payload, bool reliable) override {
        if (!room_) return false;
        raised.push_back(Raised{code, payload, reliable});
        return true;
    }

    bool sendSocial(const wire::SocialRequestMessage& request) override {
        if (!connected_ || offline_) return false;
        social.push_back(request);
        return true;
    }

    // --- callbacks
    void addCallbackTarget(RealtimeCallbacks* target) override { callbacks_.addTarget(target); }
    void removeCallbackTarget(RealtimeCallbacks* target) override { callbacks_.removeTarget(target); }
    void service() override { callbacks_.deliver(); }
    bool hasPendingCallbacks() const override { return !callbacks_.empty(); }

private:
    Request& record(const char* op, const std::string& name = {}) {
        Request& request = requests.emplace_back();
        request.op = op;
        request.name = name;
        request.nickName = nickName_;
        return request;
    }
    bool ready() const { return (connected_ || offline_) && !room_ && !busy; }
    void post(RealtimeCallbackQueue::Callback callback) { callbacks_.post(std::move(callback)); }
    bool refuse(void (*fail)(RealtimeCallbacks&, short)) {
        if (refusals.empty()) return false;
        const short code = refusals.front();
        refusals.pop_front();
        post([fail, code](RealtimeCallbacks& t) { fail(t, code); });
        return true;
    }
    static bool matches(const RoomState& room, const PropertyTable& expected) {
        for (const auto& [key, value] : expected) {
            const PropertyValue* held = room.property(key);
            if (!held || *held != value) return false;
        }
        return true;
    }
    RealtimePlayer localPlayer() const { return RealtimePlayer{actor_, nickName_, userId_, properties_, false, true}; }
    void create(const std::string& name, const RoomOptions& options) {
        RoomState room;
        room.name = name;
        room.maxPlayers = options.maxPlayers;
        room.isOpen = options.isOpen;
        room.isVisible = options.isVisible;
        room.masterActor = actor_;
        room.properties = options.customProperties;
        room.players.push_back(localPlayer());
        room_ = std::move(room);
        post([](RealtimeCallbacks& t) { t.onCreatedRoom(); });
        post([](RealtimeCallbacks& t) { t.onJoinedRoom(); });
    }
    bool enter(const std::string& name) {
        room_ = serviceRooms[name];
        room_->players.push_back(localPlayer());
        post([](RealtimeCallbacks& t) { t.onJoinedRoom(); });
        return true;
    }

    bool offline_ = false;
    bool connected_ = false;
    float keepAlive_ = 0;
    int actor_ = 7;
    int roomCounter_ = 0;
    std::string userId_;
    std::string nickName_;
    PropertyTable properties_;
    std::optional<RoomState> room_;
    RealtimeCallbackQueue callbacks_;
};

// A phone with the whole app on the scripted service and a network.
class OnlineAppDevice : public HeadlessPhone {
public:
    explicit OnlineAppDevice(DeviceOptions options = deviceOptions()) : HeadlessPhone(std::move(options)) {
        service = &static_cast<ScriptedRealtimeClient&>(
            device.install<RealtimeClient>(std::make_shared<ScriptedRealtimeClient>()));
        reachability = &static_cast<HeadlessReachability&>(
            device.install<Reachability>(std::make_shared<HeadlessReachability>(true)));
        installApp(device);
    }

    ScriptedRealtimeClient* service = nullptr;
    HeadlessReachability* reachability = nullptr;
};

}  // namespace parvanta::appdev
