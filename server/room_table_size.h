// How many rooms the server holds by default: as many of the costliest room
// a client can make (one whose state fills the largest frame) as fit in a
// quarter of the memory the process may use, within bounds. The cost was
// measured with bench/room_cost (parvanta-room-cost): see
// docs/operations.md for the figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parvanta::server {

// The costliest room's resident bytes, rounded up from the measurement
// (114 KiB: members of 32 properties each, as many as one frame describes).
inline constexpr std::size_t kRoomCostBytes = 128 * 1024;
inline constexpr std::size_t kFewestRooms = 1'000;
inline constexpr std::size_t kMostRooms = 1'000'000;

std::size_t roomTableSizeFor(std::uint64_t memoryBytes);

// The machine's memory, or the control group's limit when that is lower; 0 when unknown.
std::uint64_t usableMemoryBytes();

}  // namespace parvanta::server
