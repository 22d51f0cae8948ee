/*
 * Forwards an event to the current device's realtime client, and reports false when it has none.
 */
#include "platform/raise_event.h"

#include "platform/device.h"
#include "platform/realtime.h"

namespace parvanta {

bool raiseToOthers(std::uint8_t code, const EventPayload& payload, bool reliable) {
    auto* client = Device::current().find<RealtimeClient>();
    return client && client->raiseEvent(code, payload, reliable);
}

}  // namespace parvanta
