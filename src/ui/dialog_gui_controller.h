// The holder of a dialog that lives across scenes. The first holder created
// on a device becomes the device's one instance and is kept across scene
// loads; any later one (the next load of the scene that built it) destroys
// its own object, so there is never a second copy of the dialog.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class DialogGUIController : public Behaviour {
public:
    DialogGUIController() { skipFrames(); }

    void awake() override;
    void onDestroy() override;

    // The current device's instance, or null.
    static DialogGUIController* instance();

    Element* Other = nullptr;  // the dialog
};

}  // namespace parvanta
