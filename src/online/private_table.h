// Private tables: a room named by a six-digit code, created by one player
// with the entry fee in "pc" and joined by the others by that code.
#pragma once

#include <optional>
#include <string>

#include "online/room_requests.h"
#include "platform/random.h"
#include "platform/realtime.h"

namespace parvanta {

std::string newPrivateRoomCode(RandomSource& random);
// The entry fee of a private room, from its "pc" (a number or its text);
// nothing when the room has none or it is no number.
std::optional<int> privateRoomFee(const RoomState& room);
// The request that creates a private table with entry fee `fee`, under a
// new code.
RoomRequest privateRoomRequest(int fee, RandomSource& random);

}  // namespace parvanta
