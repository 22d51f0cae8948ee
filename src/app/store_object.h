// The device's store object (StorePurchases), made with the first scene
// and kept across every scene after it.
#pragma once

#include "platform/engine.h"

namespace parvanta {

void keepStoreObject(Engine& engine);

}  // namespace parvanta
