// The small values the room strands, the matchmaker and the sessions pass
// between each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/realtime_types.h"

namespace parvanta::server {

using PeerId = std::uint64_t;
// Names one request that seats or unseats a connection; 0 for none.
using Ticket = std::uint64_t;

// Which strand owns a room: fixed by the room's name, so a lookup by name
// needs no directory, and every request for one room lands on one strand.
struct RoomStrandId {
    int index = 0;
    int count = 1;
};

inline int roomStrandOf(std::string_view roomName, int strandCount) {
    std::uint32_t hash = 2166136261u;  // FNV-1a: short names, spread evenly
    for (const char c : roomName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<int>(hash % static_cast<std::uint32_t>(strandCount));
}

// A room's or player's properties after a change: changed keys take the new
// value, the others keep theirs.
inline PropertyTable withChanges(PropertyTable properties, const PropertyTable& changes) {
    for (const auto& [key, value] : changes) properties[key] = value;
    return properties;
}

// A room as random joins see it: open, visible and with a free seat.
struct RandomJoinCandidate {
    std::string room;
    int strand = 0;
    std::uint64_t createdSeq = 0;  // older rooms fill first
    int maxPlayers = 0;            // 0: any number
    int freeSeats = -1;            // -1: no limit
    PropertyTable properties;
};

}  // namespace parvanta::server
