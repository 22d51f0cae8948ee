// The native pipe to parvanta-server: a Boost.Beast WebSocket client
// (ws://host:port/path) running on a NetworkThread. Everything the network
// thread learns lands in a locked queue of TransportEvents that poll() hands
// to the main thread, in order; send() and close() may be called from any
// thread. Each open() ends in exactly one Closed, whatever happens.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "network_thread.h"
#include "platform/realtime_transport.h"

namespace parvanta {

// The parts of a ws:// address; nothing when it is not one. Without a path
// it is the server's realtime path, so "ws://host:port" names a server.
struct WebSocketAddress {
    std::string host;
    std::string port;
    std::string path;
};
std::optional<WebSocketAddress> parseWebSocketAddress(const std::string& url);

class BeastConnection;  // one open(): beast_transport.cpp
struct TransportInbox;

class BeastTransport final : public RealtimeTransport {
public:
    // Frames waiting to be written beyond this mean the server stopped
    // reading: the connection is closed rather than grow without bound.
    static constexpr std::size_t kMaxQueuedFrames = 1024;

    // On a shared network thread (which may be destroyed first: the
    // connection then just stays silent).
    explicit BeastTransport(NetworkThread& thread);
    // On a network thread of its own.
    BeastTransport();
    ~BeastTransport() override;
    BeastTransport(const BeastTransport&) = delete;
    BeastTransport& operator=(const BeastTransport&) = delete;

    void open(const std::string& url) override;
    void send(const std::string& frame) override;
    void close() override;
    std::vector<TransportEvent> poll() override;
    std::size_t pendingFrames() const override;

private:
    std::unique_ptr<NetworkThread> ownThread_;
    std::shared_ptr<NetworkThreadCore> core_;
    std::shared_ptr<TransportInbox> inbox_;
    std::mutex mutex_;  // guards connection_ against open/send/close from several threads
    std::shared_ptr<BeastConnection> connection_;
};

}  // namespace parvanta
