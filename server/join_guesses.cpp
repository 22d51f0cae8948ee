/*
 * Keeps a decaying count of failed joins per network prefix and turns it into a waiting time. A
 * failure raises the count and may push its deadline later; a query compares that deadline with
 * the present. Both settle the decay first from the time since the count was last touched, so no
 * timer is needed. The mutex covers the table and the counts in it.
 */
#include "join_guesses.h"

#include <algorithm>
#include <cmath>

#include "network_prefix.h"

namespace parvanta::server {

namespace {

// Where newcomers are counted while the table is full of busy networks.
constexpr const char* kOverflow = "*";

}  // namespace

std::chrono::milliseconds JoinGuesses::waitFor(const std::string& address, Clock::time_point now) {
    const std::string prefix = networkOriginOf(address).prefix;
    std::lock_guard lock(mutex_);
    const Count* count = countOf(prefix, now);
    if (!count || count->waitUntil <= now) return std::chrono::milliseconds{0};
    // Rounded up because zero means the join may go ahead: 0.4 ms left is reported as 1 ms.
    return std::chrono::ceil<std::chrono::milliseconds>(count->waitUntil - now);
}

void JoinGuesses::miss(const std::string& address, Clock::time_point now) {
    const std::string prefix = networkOriginOf(address).prefix;
    std::lock_guard lock(mutex_);
    Count& count = countToRaise(prefix, now);
    count.misses += 1;
    // Draining leaves fractions, hence the rounding up: with the default limits, a sixth quick
    // miss brings about 5.999, taken as 6, so over is 1 and the wait 1 s. The seventh gives 2 s;
    // the twelfth would give 64 s and is cut to 60 s.
    const double over = std::ceil(count.misses) - limits_.freeMisses;
    if (over <= 0) return;
    // Doubling per miss over the free ones; the exponent is bounded so the
    // shift cannot overflow whatever the count.
    const int doublings = static_cast<int>(std::min(over - 1, 30.0));
    const std::chrono::milliseconds wait =
        std::min<std::chrono::milliseconds>(limits_.firstWait * (1LL << doublings), limits_.longestWait);
    count.waitUntil = std::max(count.waitUntil, now + wait);
}

std::size_t JoinGuesses::networks() const {
    std::lock_guard lock(mutex_);
    return byPrefix_.size();
}

JoinGuesses::Count* JoinGuesses::countOf(const std::string& prefix, Clock::time_point now) {
    auto it = byPrefix_.find(prefix);
    if (it == byPrefix_.end()) it = byPrefix_.find(kOverflow);
    if (it == byPrefix_.end()) return nullptr;
    drain(it->second, now);
    return &it->second;
}

JoinGuesses::Count& JoinGuesses::countToRaise(const std::string& prefix, Clock::time_point now) {
    if (const auto it = byPrefix_.find(prefix); it != byPrefix_.end()) {
        drain(it->second, now);
        return it->second;
    }
    // The whole table is swept only when a new prefix meets the limit.
    if (byPrefix_.size() >= limits_.maxNetworks)
        std::erase_if(byPrefix_, [&](const auto& entry) { return atRest(entry.second, now); });
    const std::string key = byPrefix_.size() >= limits_.maxNetworks ? kOverflow : prefix;
    Count& count = byPrefix_[key];
    if (count.updated == Clock::time_point{}) count.updated = now;
    drain(count, now);
    return count;
}

void JoinGuesses::drain(Count& count, Clock::time_point now) const {
    const double forgiven = std::chrono::duration<double>(now - count.updated) / limits_.forgiveEvery;
    count.misses = std::max(0.0, count.misses - forgiven);
    count.updated = now;
}

bool JoinGuesses::atRest(const Count& count, Clock::time_point now) const {
    // A wait still running keeps the entry, since dropping it would end the wait early.
    const double forgiven = std::chrono::duration<double>(now - count.updated) / limits_.forgiveEvery;
    return count.waitUntil <= now && count.misses <= forgiven;
}

}  // namespace parvanta::server
