/*
 * Looks up the session in awake() and asks it to log in from start(); without a session it logs an
 * error and nobody is logged in.
 */
#include "online/start_script_controller.h"

#include <string>

#include "player/scene_names.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"

namespace parvanta {

void StartScriptController::awake() {
    Element* object = engine().find(names::kOnlineSession);
    connection = object ? object->get<OnlineSession>() : nullptr;
}

void StartScriptController::start() {
    if (!connection) {
        logError("Start-up: there is no connection object; nobody can log in");
        return;
    }
    connection->login();
}

// Nothing is hidden here, and without a linked canvas the call does nothing.
void StartScriptController::hideAllElements() {
    if (menuCanvas) menuCanvas->setActive(true);
}

}  // namespace parvanta
