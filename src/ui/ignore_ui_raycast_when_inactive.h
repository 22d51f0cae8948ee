// A pointer hit on this element counts only while the element is shown in
// the scene (active in the whole hierarchy): a hidden window must not catch
// taps meant for what lies under it.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class IgnoreUiRaycastWhenInactive : public Behaviour {
public:
    IgnoreUiRaycastWhenInactive() { skipFrames(); }
    bool isRaycastLocationValid() const { return element().activeInHierarchy(); }
};

}  // namespace parvanta
