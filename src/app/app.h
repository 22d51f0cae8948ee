// Puts the game on a device: its services, its three scenes, and the first
// scene loaded ("LoginSplash"), exactly as a phone starts the application.
#pragma once

#include "platform/device.h"

namespace parvanta {

void installApp(Device& device);

}  // namespace parvanta
