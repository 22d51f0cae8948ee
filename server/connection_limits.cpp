/*
 * Counts open connections under one mutex, in total, by address and by prefix. admit() tests all
 * three caps before it changes a count, so a refusal has nothing to undo. The slot it returns
 * calls release() from its destructor, which takes the same three counts back.
 */
#include "connection_limits.h"

namespace parvanta::server {

namespace {

// Erases an entry that reaches zero, so the maps hold only addresses and prefixes with a
// connection open now.
void decrement(std::unordered_map<std::string, std::size_t>& counts, const std::string& key) {
    const auto it = counts.find(key);
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace

std::unique_ptr<ConnectionLimits::Slot> ConnectionLimits::admit(const std::string& address) {
    NetworkOrigin origin = networkOriginOf(address);
    {
        std::lock_guard lock(mutex_);
        if (open_ >= caps_.maxTotal) {
            metrics_.refuseConnection(RefusedConnection::MaxConnections);
            return nullptr;
        }
        const auto fromAddress = perAddress_.find(origin.address);
        // The count excludes the newcomer: with a cap of 64, the 64th connection finds 63 and gets
        // in, the 65th finds 64 and is refused.
        if (fromAddress != perAddress_.end() && fromAddress->second >= caps_.maxPerAddress) {
            metrics_.refuseConnection(RefusedConnection::PerAddress);
            return nullptr;
        }
        const auto fromPrefix = perPrefix_.find(origin.prefix);
        if (fromPrefix != perPrefix_.end() && fromPrefix->second >= caps_.maxPerPrefix) {
            metrics_.refuseConnection(RefusedConnection::PerPrefix);
            return nullptr;
        }
        ++perAddress_[origin.address];
        ++perPrefix_[origin.prefix];
        ++open_;
        // Stored under the lock, so the gauge takes its values in the order open_ changed.
        metrics_.tcpConnectionsOpen.store(static_cast<std::int64_t>(open_), std::memory_order_relaxed);
    }
    return std::make_unique<Slot>(*this, std::move(origin));
}

std::size_t ConnectionLimits::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void ConnectionLimits::release(const NetworkOrigin& origin) {
    std::lock_guard lock(mutex_);
    decrement(perAddress_, origin.address);
    decrement(perPrefix_, origin.prefix);
    --open_;
    metrics_.tcpConnectionsOpen.store(static_cast<std::int64_t>(open_), std::memory_order_relaxed);
}

}  // namespace parvanta::server
