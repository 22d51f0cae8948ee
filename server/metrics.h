// Counters for /metrics (Prometheus text format). Plain atomics: sessions on
// any thread bump them, the lobby strand sets the room gauges.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace parvanta::server {

enum class RefusedReason { TooLarge, Malformed, Flood, NotText, SlowReader, BeforeHello, Count };
// Connections closed at accept, by the cap they met.
enum class RefusedConnection { MaxConnections, PerAddress, Count };
// WebSocket upgrades answered with an HTTP error: a path that is not the
// realtime one (404), an Origin the server does not take (403).
enum class RefusedUpgrade { Path, Origin, Count };

struct Metrics {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> connectionsOpen{0};
    std::atomic<std::uint64_t> connectionsTotal{0};
    std::atomic<std::uint64_t> connectionsKicked{0};
    std::atomic<std::uint64_t> framesIn{0};
    std::atomic<std::uint64_t> framesOut{0};
    std::atomic<std::uint64_t> bytesIn{0};
    std::atomic<std::uint64_t> bytesOut{0};
    std::atomic<std::uint64_t> httpRequests{0};
    std::atomic<std::uint64_t> refused[static_cast<int>(RefusedReason::Count)] = {};
    std::atomic<std::int64_t> rooms{0};
    std::atomic<std::int64_t> members{0};
    std::atomic<std::int64_t> tcpConnectionsOpen{0};  // every accepted socket, HTTP or WebSocket
    std::atomic<std::uint64_t> refusedConnections[static_cast<int>(RefusedConnection::Count)] = {};
    std::atomic<std::uint64_t> helloTimeouts{0};
    std::atomic<std::uint64_t> refusedUpgrades[static_cast<int>(RefusedUpgrade::Count)] = {};

    void refuse(RefusedReason reason) { refused[static_cast<int>(reason)].fetch_add(1, std::memory_order_relaxed); }
    void refuseConnection(RefusedConnection cap) {
        refusedConnections[static_cast<int>(cap)].fetch_add(1, std::memory_order_relaxed);
    }
    void refuseUpgrade(RefusedUpgrade why) {
        refusedUpgrades[static_cast<int>(why)].fetch_add(1, std::memory_order_relaxed);
    }
    std::string render() const;
};

const char* reasonName(RefusedReason reason);
const char* capName(RefusedConnection cap);
const char* upgradeRefusalName(RefusedUpgrade why);

}  // namespace parvanta::server
