#include "online/reconnect_backoff.h"

#include <algorithm>

namespace parvanta {

double ReconnectBackoff::nextWait() {
    // 2^5 s already passes the longest wait: the doubling stops there.
    const int doublings = std::min(attempts_, 5);
    ++attempts_;
    const double ceiling = std::min(kFirstWait * static_cast<double>(1 << doublings), kLongestWait);
    return ceiling * (0.5 + 0.5 * random_.unit());
}

}  // namespace parvanta
