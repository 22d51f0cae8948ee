// Empties the preferences store: the login type, the device's user id and
// every setting go; the player record's save file stays.
#pragma once

#include "platform/behaviour.h"

namespace parvanta {

class ClearPlayerPrefs : public Behaviour {
public:
    ClearPlayerPrefs() { skipFrames(); }
    void clear();
};

}  // namespace parvanta
