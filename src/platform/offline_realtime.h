// The realtime service with no server: offline mode only. A room created or
// joined here exists on this device alone, with the local player as its only
// member and master client; events raised in it reach nobody. A connection
// attempt fails as it would on a device without network.
#pragma once

#include <optional>

#include "platform/realtime.h"
#include "platform/realtime_callback_queue.h"

namespace parvanta {

// Offline mode doubles as the connection state: offline_ alone decides whether the client counts
// as connected, and room_ alone whether it is in a room and its master. A room exists only while
// offline_ is true, since entering one requires it and both ways of switching it off drop the
// room. Keep that pairing when adding a state change.
class OfflineRealtimeClient final : public RealtimeClient {
public:
    bool offlineMode() const override { return offline_; }
    void setOfflineMode(bool offline) override;
    bool isConnected() const override { return offline_; }
    bool isConnectedAndReady() const override { return offline_; }
    bool isDisconnected() const override { return !offline_; }
    void setAuthUserId(const std::string& userId) override { userId_ = userId; }
    void setGameVersion(const std::string&) override {}
    bool connectUsingSettings() override;
    void disconnect() override;
    // No room is rejoined. As with a first attempt, the result is false in offline mode, otherwise
    // true with onDisconnected to follow.
    bool reconnectAndRejoin() override { return connectUsingSettings(); }
    bool reconnect() override { return connectUsingSettings(); }
    // Stored to be read back; no other method here uses it.
    void setKeepAliveInBackground(float seconds) override { keepAlive_ = seconds; }
    float keepAliveInBackground() const override { return keepAlive_; }
    void sendOutgoingCommands() override {}

    void setNickName(const std::string& nickName) override { nickName_ = nickName; }
    const std::string& nickName() const override { return nickName_; }
    // Replaces the whole table, whereas setRoomProperties merges.
    void setLocalPlayerProperties(const PropertyTable& properties) override { properties_ = properties; }
    // Holds outside a room too, and must match the actor number and masterActor that
    // enterLocalRoom writes.
    int localActorNumber() const override { return 1; }

    // Refuses without posting a callback, so a caller must not wait for one.
    bool joinLobby(const std::string&) override { return false; }
    bool joinRandomRoom(const PropertyTable& expected, int maxPlayers) override;
    bool createRoom(const std::string& name, const RoomOptions& options) override;
    bool joinRoom(const std::string& name) override;
    bool joinOrCreateRoom(const std::string& name, const RoomOptions& options) override;
    bool leaveRoom(bool becomeInactive) override;
    bool inRoom() const override { return room_.has_value(); }
    // Null outside a room. The pointer leads into room_, so it must not be kept across leaving or
    // disconnecting.
    const RoomState* currentRoom() const override { return room_ ? &*room_ : nullptr; }
    void setRoomOpen(bool open) override;
    void setRoomVisible(bool visible) override;
    void setRoomProperties(const PropertyTable& properties) override;
    bool isMasterClient() const override { return room_.has_value(); }

    bool raiseEvent(std::uint8_t code, const EventPayload& payload, bool reliable) override;
    // Counts the events accepted while in a room; leaving or disconnecting does not reset it.
    int eventsRaised() const { return eventsRaised_; }

    void addCallbackTarget(RealtimeCallbacks* target) override { callbacks_.addTarget(target); }
    void removeCallbackTarget(RealtimeCallbacks* target) override { callbacks_.removeTarget(target); }
    // Has to be called regularly, or posted answers such as onJoinedRoom stay in the queue.
    void service() override { callbacks_.deliver(); }
    bool hasPendingCallbacks() const override { return !callbacks_.empty(); }

private:
    void post(RealtimeCallbackQueue::Callback callback) { callbacks_.post(std::move(callback)); }
    // Expects offline mode on and no room held; the callers check this, the method does not.
    void enterLocalRoom(const std::string& name, const RoomOptions& options);

    bool offline_ = false;
    float keepAlive_ = 0;
    int eventsRaised_ = 0;
    std::string userId_;
    std::string nickName_;
    PropertyTable properties_;
    // Holds a value exactly while the local player is in a room.
    std::optional<RoomState> room_;
    RealtimeCallbackQueue callbacks_;
};

}  // namespace parvanta
