// Builds "LoginSplash", the start-up scene: the splash screen with its
// disconnect hint, the kept connection object, connection watchdog,
// reconnecting window and picture container (each only if the device does
// not have one yet), and the component that starts the login.
#pragma once

#include "platform/engine.h"

namespace parvanta {

namespace names {
inline constexpr const char* kSplashCanvas = "SplashCanvas";
inline constexpr const char* kTipDisconnect = "TipDisconnect";
inline constexpr const char* kMenuCanvas = "MenuCanvas";
inline constexpr const char* kStartScript = "StartScript";
// Kept across scenes, like the connection object.
inline constexpr const char* kConnectionWatchdog = "ConnectionLost";
inline constexpr const char* kConnectionLostCanvas = "ConnectionLostCanvas";
inline constexpr const char* kConnectionLostOkButton = "ConnectionLostOkButton";
inline constexpr const char* kReconnectWindowObject = "ReconnectWindowController";
inline constexpr const char* kReconnectingWindow = "ReconnectingWindow";
}  // namespace names

// menuAtOnce: the session made here shows the menu at the frame after the
// login instead of after its wait step (AppOptions).
void buildLoginSplashScene(Engine& engine, bool menuAtOnce = false);

}  // namespace parvanta
