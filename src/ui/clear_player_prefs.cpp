/*
 * Hands the clearing to the current device's preferences through deleteAll.
 */
#include "ui/clear_player_prefs.h"

#include "platform/device.h"

namespace parvanta {

void ClearPlayerPrefs::clear() { Device::current().prefs().deleteAll(); }

}  // namespace parvanta
