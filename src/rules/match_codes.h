// The one-byte codes of the match messages and the one way to send them.
// Messages go to every other device of the room, never back to the sender.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/match_codes.h"  // the codes themselves
#include "platform/realtime.h"

namespace parvanta {

// Sends through the device's realtime client; false when there is no room.
bool raiseToOthers(std::uint8_t code, const EventPayload& payload, bool reliable = true);

// The decimal fields of a text payload ("4;2"), or nothing when the payload
// is not text, has fewer fields than wanted, or a wanted field is no number.
std::optional<std::vector<int>> numberFields(const EventPayload& payload, std::size_t wanted);

}  // namespace parvanta
