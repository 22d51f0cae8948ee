// The device's links to its long-lived online objects and to the screen that
// shows a room filling. Each object sets its own link when it is created and
// clears it when it goes; a link never owns. The screens of ui and the
// builders of app reach the online objects through it, never the other way.
#pragma once

#include "platform/device.h"
#include "platform/element.h"

namespace parvanta {

class OnlineSession;
class ConnectionLostController;
class LobbyView;

struct OnlineLinks {
    OnlineSession* session = nullptr;
    ConnectionLostController* connectionLost = nullptr;
    LobbyView* lobby = nullptr;
    // Windows the online objects show: the kept "Reconnecting..." window
    // (set by the window itself) and the menu's not-enough-coins dialog (set
    // by the menu while its scene exists).
    Element* reconnectingWindow = nullptr;
    Element* noCoinsDialog = nullptr;

    static OnlineLinks& current() { return Device::current().state<OnlineLinks>(); }
};

}  // namespace parvanta
