#include "online/start_script_controller.h"

#include <string>

#include "player/scene_names.h"
#include "online/connection_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"

namespace parvanta {

void StartScriptController::awake() {
    Element* object = engine().find(names::kConnectionObject);
    connection = object ? object->get<connectionManager>() : nullptr;
}

void StartScriptController::start() {
    if (!connection) {
        logError("Start-up: there is no connection object; nobody can log in");
        return;
    }
    const bool firstStart = !Device::current().prefs().hasKey(std::string(PreferenceKeys::LoggedType));
    const bool socialFrontStartsLogin = engine().find(connectionManager::kSocialManagerObject) != nullptr;
    if (firstStart || !socialFrontStartsLogin) connection->Login();
}

void StartScriptController::HideAllElements() {
    if (menuCanvas) menuCanvas->setActive(true);
}

}  // namespace parvanta
