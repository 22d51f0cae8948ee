// One thread running the network for many connections. A phone has one
// connection, but the simulator hosts hundreds of devices in one process, and
// a thread per device would be hundreds of threads that mostly sleep: every
// BeastTransport and keep-alive timer made from one NetworkThread shares its
// single io_context thread instead.
//
// The thread starts with the object and is joined when it is destroyed;
// transports made from it may outlive it (they then stay closed).
#pragma once

#include <memory>

#include "online/network_realtime_client.h"

namespace parvanta {

struct NetworkThreadCore;  // the io_context and its thread (network_thread_core.h)

class NetworkThread {
public:
    NetworkThread();
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // A timer whose ticks run on this thread, for a client's background keep-alive.
    std::shared_ptr<KeepAliveTimer> makeKeepAliveTimer();

    const std::shared_ptr<NetworkThreadCore>& core() const { return core_; }

private:
    std::shared_ptr<NetworkThreadCore> core_;
};

}  // namespace parvanta
