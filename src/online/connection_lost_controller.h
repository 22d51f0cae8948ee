// The connection watchdog and the kept "reconnecting" window.
//
// ConnectionLostController answers one question for the rest of the game:
// does the device have a network right now (the device's own statement; no
// request is sent), and with it whether online play can go ahead (the menu
// has not lost the service). When it has none at start-up, the watchdog starts the
// guest login itself, which then runs the service in offline mode so that
// the menu can still be reached. Both objects are built by the start-up
// scene and kept across scenes; the user switch destroys the watchdog and
// the next start-up scene builds a new one.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class ConnectionLostController : public Behaviour {
public:
    ConnectionLostController() { skipFrames(); }

    void awake() override;
    void start() override;
    void onDestroy() override;

    bool isConnected() const;
    // What keeps online play from going ahead: nothing, no network, or the
    // service lost (the menu is reconnecting).
    enum class OnlineBlock { None, NoNetwork, ServiceLost };
    OnlineBlock onlineBlock() const;
    // Starts the login (offline, since there is no network).
    void showDialog();
    // Destroys the watchdog at once (its element goes at the end of the frame).
    void destroy();
    // Loads the active scene again.
    void closeApp();
    // The connection-lost dialog, saying `message`: shown when this device
    // cannot play on in its room as the other devices do, or its match was
    // lost with the service; closed by its OK button.
    static constexpr const char* kRoomLostText = "The connection was lost. Please try again.";
    static constexpr const char* kMatchLostText =
        "The connection to the game server was lost and the match was abandoned.";
    void showLostDialog(const char* message = kRoomLostText);
    void closeLostDialog();

    Element* canvas = nullptr;
};

class ReconnectWindowController : public Behaviour {
public:
    ReconnectWindowController() { skipFrames(); }

    void awake() override;
    void start() override;
    void onDestroy() override;
    void destroy();

    Element* window = nullptr;
};

}  // namespace parvanta
