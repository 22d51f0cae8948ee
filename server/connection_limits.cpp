#include "connection_limits.h"

namespace parvanta::server {

std::unique_ptr<ConnectionLimits::Slot> ConnectionLimits::admit(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        if (open_ >= maxTotal_) {
            metrics_.refuseConnection(RefusedConnection::MaxConnections);
            return nullptr;
        }
        std::size_t& fromAddress = perAddress_[address];
        if (fromAddress >= maxPerAddress_) {
            metrics_.refuseConnection(RefusedConnection::PerAddress);
            return nullptr;
        }
        ++fromAddress;
        ++open_;
        metrics_.tcpConnectionsOpen.store(static_cast<std::int64_t>(open_), std::memory_order_relaxed);
    }
    return std::make_unique<Slot>(*this, address);
}

std::size_t ConnectionLimits::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void ConnectionLimits::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    --open_;
    metrics_.tcpConnectionsOpen.store(static_cast<std::int64_t>(open_), std::memory_order_relaxed);
}

}  // namespace parvanta::server
