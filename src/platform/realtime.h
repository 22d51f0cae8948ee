// The room-based realtime multiplayer service, as the game relies on it:
// a lobby, rooms with options and custom properties, players with nick names
// and properties, a master client, events with a one-byte code, an offline
// mode in which the room exists only on this device, and reconnection.
// Callbacks reach every registered target on the main thread, from service(),
// which the device's connection object calls once per frame.
#pragma once

#include <cstdint>
#include <string>

#include "wire/realtime_types.h"
#include "wire/social_messages.h"

namespace parvanta {

class RealtimeCallbacks {
public:
    virtual ~RealtimeCallbacks() = default;
    virtual void onConnectedToMaster() {}
    virtual void onJoinedLobby() {}
    virtual void onLeftLobby() {}
    virtual void onDisconnected(DisconnectCause) {}
    virtual void onCreatedRoom() {}
    virtual void onCreateRoomFailed(short /*code*/, const std::string& /*message*/) {}
    virtual void onJoinedRoom() {}
    virtual void onJoinRoomFailed(short /*code*/, const std::string& /*message*/) {}
    virtual void onJoinRandomFailed(short /*code*/, const std::string& /*message*/) {}
    virtual void onLeftRoom() {}
    virtual void onPlayerEnteredRoom(const RealtimePlayer&) {}
    virtual void onPlayerLeftRoom(const RealtimePlayer&) {}
    virtual void onMasterClientSwitched(const RealtimePlayer&) {}
    virtual void onRoomPropertiesUpdate(const PropertyTable&) {}
    virtual void onEvent(const RealtimeEvent&) {}
    // The social services' events (presence, private messages, friendships,
    // the leaderboard, usage acknowledgements), on the same connection.
    virtual void onSocialEvent(const wire::SocialEventMessage&) {}
};

class RealtimeClient {
public:
    virtual ~RealtimeClient() = default;

    // --- connection
    virtual bool offlineMode() const = 0;
    virtual void setOfflineMode(bool offline) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isConnectedAndReady() const = 0;
    // True once the connection is fully closed (or was never opened).
    virtual bool isDisconnected() const = 0;
    virtual void setAuthUserId(const std::string& userId) = 0;
    // The secret that proves the user id is this device's (empty: none); a
    // service that checks no identity ignores it.
    virtual void setAuthSecret(const std::string& /*secret*/) {}
    virtual void setGameVersion(const std::string& version) = 0;
    virtual bool connectUsingSettings() = 0;
    virtual void disconnect() = 0;
    virtual bool reconnectAndRejoin() = 0;
    virtual bool reconnect() = 0;
    // How long the service keeps a silent connection while the app is paused.
    virtual void setKeepAliveInBackground(float seconds) = 0;
    virtual float keepAliveInBackground() const = 0;
    virtual void sendOutgoingCommands() = 0;
    // The application was paused (sent to the background) or resumed: the
    // connection is then kept only for keepAliveInBackground() seconds.
    virtual void setPaused(bool /*paused*/) {}

    // --- identity
    virtual void setNickName(const std::string& nickName) = 0;
    virtual const std::string& nickName() const = 0;
    virtual void setLocalPlayerProperties(const PropertyTable& properties) = 0;
    virtual int localActorNumber() const = 0;

    // --- lobby and rooms
    virtual bool joinLobby(const std::string& lobbyName) = 0;
    virtual bool joinRandomRoom(const PropertyTable& expected, int maxPlayers) = 0;
    virtual bool createRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual bool joinRoom(const std::string& name) = 0;
    virtual bool joinOrCreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual bool leaveRoom(bool becomeInactive) = 0;
    virtual bool inRoom() const = 0;
    // The current room, or null outside a room.
    virtual const RoomState* currentRoom() const = 0;
    virtual void setRoomOpen(bool open) = 0;
    virtual void setRoomVisible(bool visible) = 0;
    virtual void setRoomProperties(const PropertyTable& properties) = 0;
    virtual bool isMasterClient() const = 0;

    // --- events to the other members of the room
    virtual bool raiseEvent(std::uint8_t code, const EventPayload& payload, bool reliable) = 0;

    // --- the social services on the same connection: false when the
    // connection is not ready (nothing is queued) or the service has none
    virtual bool sendSocial(const wire::SocialRequestMessage& /*request*/) { return false; }

    // --- callbacks
    virtual void addCallbackTarget(RealtimeCallbacks* target) = 0;
    virtual void removeCallbackTarget(RealtimeCallbacks* target) = 0;
    // Delivers what has arrived; called once per frame on the main thread.
    virtual void service() = 0;
    virtual bool hasPendingCallbacks() const = 0;
};

}  // namespace parvanta
