/*
 * Keeps one controller pointer in the device's state: awake claims it if it is empty, and instance
 * reads it.
 */
#include "ui/dialog_gui_controller.h"

#include "platform/device.h"
#include "platform/engine.h"

namespace parvanta {
namespace {

struct DialogGUIInstance {
    DialogGUIController* controller = nullptr;
};

DialogGUIController*& slot() { return Device::current().state<DialogGUIInstance>().controller; }

}  // namespace

DialogGUIController* DialogGUIController::instance() { return slot(); }

void DialogGUIController::awake() {
    if (slot() && slot() != this) {
        engine().destroy(element());
        return;
    }
    slot() = this;
    engine().dontDestroyOnLoad(element());
}

void DialogGUIController::onDestroy() {
    // A later holder being destroyed must not clear the pointer of the one that was kept.
    if (slot() == this) slot() = nullptr;
}

}  // namespace parvanta
