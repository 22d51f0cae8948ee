// Caps on open TCP connections, overall and per remote address, so one
// client cannot take every descriptor. A connection holds a slot from accept
// until its socket is gone (HTTP request or WebSocket alike); the slot gives
// its place back when destroyed, on whichever thread that happens.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "metrics.h"

namespace parvanta::server {

class ConnectionLimits {
public:
    class Slot {
    public:
        Slot(ConnectionLimits& owner, std::string address) : owner_(owner), address_(std::move(address)) {}
        ~Slot() { owner_.release(address_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        ConnectionLimits& owner_;
        const std::string address_;
    };

    ConnectionLimits(std::size_t maxTotal, std::size_t maxPerAddress, Metrics& metrics)
        : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress), metrics_(metrics) {}

    // A slot, or null (and the refusal counted) when a cap is reached.
    std::unique_ptr<Slot> admit(const std::string& address);
    std::size_t open() const;

private:
    void release(const std::string& address);

    const std::size_t maxTotal_;
    const std::size_t maxPerAddress_;
    Metrics& metrics_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

}  // namespace parvanta::server
