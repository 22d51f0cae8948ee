/*
 * Plays the realtime service for one device: requests change the local state at once, and their
 * answers are posted to a queue that service() delivers. Offline mode must be on before a room can
 * be entered, and one room is held at a time. A true result means that the request was accepted;
 * whether it succeeded is told by the callback.
 */
#include "platform/offline_realtime.h"

#include "platform/log.h"

namespace parvanta {

void OfflineRealtimeClient::setOfflineMode(bool offline) {
    if (offline == offline_) return;
    // Leaving posts onLeftRoom; the switch back posts nothing of its own, unlike disconnect().
    if (!offline && room_) leaveRoom(false);
    offline_ = offline;
    if (offline) post([](RealtimeCallbacks& t) { t.onConnectedToMaster(); });
}

bool OfflineRealtimeClient::connectUsingSettings() {
    if (offline_) return false;
    // There is no server to reach.
    post([](RealtimeCallbacks& t) { t.onDisconnected(DisconnectCause::ConnectFailed); });
    return true;
}

void OfflineRealtimeClient::disconnect() {
    if (!offline_) return;
    // The room goes without an onLeftRoom; onDisconnected is the one answer.
    room_.reset();
    offline_ = false;
    post([](RealtimeCallbacks& t) { t.onDisconnected(DisconnectCause::ClientDisconnect); });
}

void OfflineRealtimeClient::enterLocalRoom(const std::string& name, const RoomOptions& options) {
    RoomState room;
    room.name = name;
    room.maxPlayers = options.maxPlayers;
    room.isOpen = options.isOpen;
    room.isVisible = options.isVisible;
    room.masterActor = 1;
    room.properties = options.customProperties;
    // The setters for name, user id and properties do not touch room_, so a change made while in a
    // room shows in the next one.
    room.players.push_back(RealtimePlayer{1, nickName_, userId_, properties_, false, true});
    room_ = std::move(room);
    post([](RealtimeCallbacks& t) { t.onCreatedRoom(); });
    post([](RealtimeCallbacks& t) { t.onJoinedRoom(); });
}

bool OfflineRealtimeClient::joinRandomRoom(const PropertyTable& expected, int maxPlayers) {
    if (!offline_ || room_) return false;
    RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.customProperties = expected;
    enterLocalRoom("OfflineRoom", options);
    return true;
}

bool OfflineRealtimeClient::createRoom(const std::string& name, const RoomOptions& options) {
    if (!offline_ || room_) return false;
    enterLocalRoom(name.empty() ? "OfflineRoom" : name, options);
    return true;
}

// Returns true although the join cannot succeed: the outcome arrives as onJoinRoomFailed.
bool OfflineRealtimeClient::joinRoom(const std::string&) {
    if (!offline_ || room_) return false;
    post([](RealtimeCallbacks& t) { t.onJoinRoomFailed(32758, "Game does not exist"); });
    return true;
}

bool OfflineRealtimeClient::joinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    return createRoom(name, options);
}

bool OfflineRealtimeClient::leaveRoom(bool) {
    if (!room_) return false;
    room_.reset();
    post([](RealtimeCallbacks& t) { t.onLeftRoom(); });
    return true;
}

void OfflineRealtimeClient::setRoomOpen(bool open) {
    if (room_) room_->isOpen = open;
}

void OfflineRealtimeClient::setRoomVisible(bool visible) {
    if (room_) room_->isVisible = visible;
}

void OfflineRealtimeClient::setRoomProperties(const PropertyTable& properties) {
    if (!room_) return;
    // Merges: room properties absent from the argument keep their values, and the callback carries
    // just the ones passed in.
    for (const auto& [key, value] : properties) room_->properties[key] = value;
    // Captured by value, because the caller's table may be gone when the callback runs.
    post([properties](RealtimeCallbacks& t) { t.onRoomPropertiesUpdate(properties); });
}

bool OfflineRealtimeClient::raiseEvent(std::uint8_t, const EventPayload&, bool) {
    if (!room_) return false;
    ++eventsRaised_;  // nobody else is in the room
    return true;
}

}  // namespace parvanta
