// Counters for /metrics (Prometheus text format). Plain atomics: sessions on
// any thread bump them, each room strand adds its share to the room gauges.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "identity_registry.h"

namespace parvanta::server {

// `Refused`: a request the room rules turned down that only a misbehaving
// client makes (already in a room, over the join budget or a room cap...).
enum class RefusedReason { TooLarge, Malformed, Flood, NotText, SlowReader, BeforeHello, Refused, Count };
// How WebSocket connections ended: closed by the server (policy 1008, going
// away 1001 at shutdown, cut as a slow reader), or by the client (normal
// 1000, another code, a frame over the hard limit 1009, a frame breaking the
// protocol such as text that is not UTF-8 (1002, 1007), or no close at all).
enum class CloseKind { PolicyError, GoingAway, SlowReader, ClientNormal, ClientOther, TooBig, BadFrame, Abrupt, Count };
// Connections closed at accept, by the cap they met.
enum class RefusedConnection { MaxConnections, PerAddress, PerPrefix, Count };
// WebSocket upgrades answered with an HTTP error: a path that is not the
// realtime one (404), an Origin the server does not take (403).
enum class RefusedUpgrade { Path, Origin, Count };

struct Metrics {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> connectionsOpen{0};
    std::atomic<std::uint64_t> connectionsTotal{0};
    std::atomic<std::uint64_t> connectionsKicked{0};
    std::atomic<std::uint64_t> connectionMoves{0};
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
    std::atomic<std::uint64_t> closes[static_cast<int>(CloseKind::Count)] = {};
    std::atomic<std::uint64_t> refusedUpgrades[static_cast<int>(RefusedUpgrade::Count)] = {};
    // Hellos by what the identity registry said, and those whose user id was refused before it was asked.
    std::atomic<std::uint64_t> hellos[static_cast<int>(IdentityRegistry::Verdict::Count)] = {};
    std::atomic<std::uint64_t> userIdsRefused{0};
    std::atomic<std::uint64_t> joinMisses{0};  // joins by name that found no room or seat
    std::atomic<std::uint64_t> joinWaits{0};   // joins by name refused while their network waits
    std::atomic<std::int64_t> readBufferBytes{0};  // what the WebSocket connections' read buffers hold
    std::atomic<std::int64_t> descriptorLimit{0};
    std::atomic<std::uint64_t> evictedForDescriptors{0};  // unfinished requests closed to make room
    std::atomic<std::uint64_t> refusedForDescriptors{0};  // newcomers closed: nothing left to make room with

    void refuse(RefusedReason reason) { refused[static_cast<int>(reason)].fetch_add(1, std::memory_order_relaxed); }
    void refuseConnection(RefusedConnection cap) {
        refusedConnections[static_cast<int>(cap)].fetch_add(1, std::memory_order_relaxed);
    }
    void refuseUpgrade(RefusedUpgrade why) {
        refusedUpgrades[static_cast<int>(why)].fetch_add(1, std::memory_order_relaxed);
    }
    void hello(IdentityRegistry::Verdict verdict) {
        hellos[static_cast<int>(verdict)].fetch_add(1, std::memory_order_relaxed);
    }
    void closed(CloseKind kind) { closes[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed); }
    // `strandLagMs`: how far behind each room strand is, in milliseconds.
    std::string render(const std::vector<long long>& strandLagMs) const;
};

const char* reasonName(RefusedReason reason);
const char* capName(RefusedConnection cap);
const char* closeName(CloseKind kind);
const char* upgradeRefusalName(RefusedUpgrade why);

}  // namespace parvanta::server
