/*
 * Asks the current device's Reachability anew at each call, keeping no answer.
 */
#include "platform/reachability.h"

#include "platform/device.h"

namespace parvanta {

bool deviceIsReachable() {
    Reachability* reachability = Device::current().find<Reachability>();
    return reachability && reachability->isReachable();
}

}  // namespace parvanta
