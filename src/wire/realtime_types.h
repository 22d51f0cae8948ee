// The values of the room-based realtime service that travel between a
// client and parvanta-server: properties, events, room options, players,
// rooms. Plain data, shared by the game, the server and the tools.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace parvanta {

using PropertyValue = std::variant<std::int32_t, std::string>;
using PropertyTable = std::map<std::string, PropertyValue>;

// Absent, one 32-bit integer, or one text.
using EventPayload = std::variant<std::monostate, std::int32_t, std::string>;

struct RealtimeEvent {
    std::uint8_t code = 0;
    EventPayload payload;
    int senderActor = 0;
    std::string senderUserId;
};

struct RoomOptions {
    int maxPlayers = 0;
    bool isVisible = true;
    bool isOpen = true;
    int playerTtlMs = 0;
    int emptyRoomTtlMs = 0;
    PropertyTable customProperties;
    std::vector<std::string> lobbyProperties;
    bool cleanupCacheOnLeave = true;
    bool broadcastPropsChangeToAll = true;
};

struct RealtimePlayer {
    int actorNumber = 0;
    std::string nickName;
    std::string userId;
    PropertyTable properties;
    bool isInactive = false;
    bool isLocal = false;
};

struct RoomState {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    int masterActor = 0;
    PropertyTable properties;
    std::vector<RealtimePlayer> players;  // in the order the service lists them

    int playerCount() const { return static_cast<int>(players.size()); }
    const PropertyValue* property(const std::string& key) const {
        const auto it = properties.find(key);
        return it == properties.end() ? nullptr : &it->second;
    }
};

enum class DisconnectCause { None, ClientDisconnect, ServerDisconnect, Timeout, ConnectFailed, Kicked };

}  // namespace parvanta
