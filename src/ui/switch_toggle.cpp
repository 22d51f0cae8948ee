/*
 * Installs a click handler that inverts whatever state the toggle holds.
 */
#include "ui/switch_toggle.h"

namespace parvanta {

void SwitchToggle::awake() {
    element().onClick = [this] { setIsOn(!isOn()); };
}

}  // namespace parvanta
