// Puts the game on a device: its services, its three scenes, and the first
// scene loaded ("LoginSplash"), exactly as a phone starts the application.
#pragma once

#include "platform/device.h"

namespace parvanta {

// How the game starts on this device. A browser page shows the menu at
// the frame after the login (a player is waiting for its first button);
// every other device, parvanta-sim's among them, keeps the session's wait
// before the menu, which its matches' order depends on.
struct AppOptions {
    bool menuAtOnce = false;
};

void installApp(Device& device, AppOptions options = {});

}  // namespace parvanta
