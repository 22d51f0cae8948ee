// The start-up screen's component: it starts the guest login.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class connectionManager;

class StartScriptController : public Behaviour {
public:
    void awake() override;
    // A first start (no "LoggedType" yet) logs in here. A returning player's
    // login is the social-login front's to start; while the product has no
    // such front (no "FacebookManager" object), it is started here as well.
    void start() override;

    // Shows the menu canvas.
    void HideAllElements();

    connectionManager* connection = nullptr;
    Element* menuCanvas = nullptr;
};

}  // namespace parvanta
