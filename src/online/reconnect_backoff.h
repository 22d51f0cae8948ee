// How long the menu waits between attempts to reach the realtime service
// after losing it. A service that is down is asked again after 1 s, then
// twice as long each time up to 30 s, so that a dead server is not
// hammered; each wait is drawn from its upper half at random, so that the
// devices a restarted server dropped all at once do not come back all at
// once. A reason to believe the service may be back (the app returned to
// the foreground, the network came back) starts the series over.
#pragma once

#include <cstdint>

#include "platform/random.h"

namespace parvanta {

class ReconnectBackoff {
public:
    static constexpr double kFirstWait = 1.0;
    static constexpr double kLongestWait = 30.0;

    explicit ReconnectBackoff(std::uint64_t seed) : random_(seed) {}

    // The wait before the attempt after this one, in seconds; counts the
    // attempt.
    double nextWait();
    // The next attempt may go at once, and the waits start short again.
    void reset() { attempts_ = 0; }
    int attempts() const { return attempts_; }

private:
    RandomSource random_;
    int attempts_ = 0;
};

}  // namespace parvanta
