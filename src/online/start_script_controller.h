// The start-up screen's component: it starts the guest login.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class OnlineSession;

class StartScriptController : public Behaviour {
public:
    void awake() override;
    // Every start logs in here: as a guest, the only login there is.
    void start() override;

    // Shows the menu canvas.
    void hideAllElements();

    OnlineSession* connection = nullptr;
    Element* menuCanvas = nullptr;
};

}  // namespace parvanta
