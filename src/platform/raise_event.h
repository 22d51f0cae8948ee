// Sends a match message to every other device of the room, through the
// device's realtime client.
#pragma once

#include <cstdint>

#include "wire/realtime_types.h"

namespace parvanta {

// False when the device has no realtime client or no room.
bool raiseToOthers(std::uint8_t code, const EventPayload& payload, bool reliable = true);

}  // namespace parvanta
