// Caps on open TCP connections: overall, per remote address and per network
// prefix (an IPv4 /24, an IPv6 /64: see network_prefix.h), so one client
// cannot take every descriptor, nor one holder of a whole /64 by using a
// fresh address for each connection. A connection holds a slot from accept
// until its socket is gone (HTTP request or WebSocket alike); the slot gives
// its place back when destroyed, on whichever thread that happens.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "metrics.h"
#include "network_prefix.h"

namespace parvanta::server {

struct ConnectionCaps {
    std::size_t maxTotal = 20000;
    std::size_t maxPerAddress = 64;
    std::size_t maxPerPrefix = 256;
};

class ConnectionLimits {
public:
    class Slot {
    public:
        Slot(ConnectionLimits& owner, NetworkOrigin origin) : owner_(owner), origin_(std::move(origin)) {}
        ~Slot() { owner_.release(origin_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        ConnectionLimits& owner_;
        const NetworkOrigin origin_;
    };

    ConnectionLimits(ConnectionCaps caps, Metrics& metrics) : caps_(caps), metrics_(metrics) {}

    // A slot, or null (and the refusal counted) when a cap is reached.
    std::unique_ptr<Slot> admit(const std::string& address);
    std::size_t open() const;

private:
    void release(const NetworkOrigin& origin);

    const ConnectionCaps caps_;
    Metrics& metrics_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::unordered_map<std::string, std::size_t> perPrefix_;
};

}  // namespace parvanta::server
