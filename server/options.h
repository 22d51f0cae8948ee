// The server's command line: one flag set for its address and its limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "redis_address.h"

namespace parvanta::server {

enum class LogLevel { Debug, Info, Warn, Error };

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;  // 0: any free port (printed as "listening port=N")
    int threads = 0;      // 0: one per core
    int roomStrands = 0;  // strands the rooms are spread over; 0: one per thread
    std::size_t maxRooms = 0;  // 0: from the machine's memory (room_table_size.h)
    std::size_t maxRoomsPerConnection = 4;  // rooms alive that one connection created
    std::size_t maxRoomsPerAddress = 64;    // rooms alive created from one remote address
    std::size_t maxRoomsPerPrefix = 256;    // ... from one IPv4 /24 or IPv6 /64
    int maxPlayerTtlMs = 120'000;           // the longest seat or empty room lifetime a client gets
    int maxEmptyRoomTtlMs = 120'000;
    int joinsPerWindow = 5;                 // joins by name or at random, per connection
    int joinWindowMs = 10'000;
    // Joins by name that found nothing, per IPv4 /24 or IPv6 /64 (join_guesses.h).
    int joinMissesFree = 5;
    int joinMissForgiveMs = 30'000;
    int joinMissFirstWaitMs = 1'000;
    int joinMissLongestWaitMs = 60'000;
    int maxStrandLagMs = 2000;              // /healthz fails beyond it
    std::size_t maxMessageBytes = 16 * 1024;
    LogLevel logLevel = LogLevel::Info;
    int maxFramesPerSecond = 200;  // per connection; load tests raise it
    // Per connection: 8 frames of the largest size a second, where a fair
    // client sends a few frames of a few hundred bytes.
    std::size_t maxBytesPerSecond = 128 * 1024;
    // A WebSocket silent this long (unanswered pings included) is closed,
    // unless its hello asked for another keep-alive.
    int idleTimeoutMs = 60'000;
    std::string webRoot;           // --web: the browser client's files; empty serves none
    std::size_t maxConnections = 20000;         // open TCP connections, HTTP and WebSocket
    std::size_t maxConnectionsPerAddress = 64;  // from one remote address
    std::size_t maxConnectionsPerPrefix = 256;  // from one IPv4 /24 or IPv6 /64
    int helloTimeoutMs = 5000;                  // from the upgrade to the first hello
    int httpRequestTimeoutMs = 10'000;          // from accept to a whole HTTP request
    std::string identityFile;                   // --identity-file: bindings kept across restarts; empty: in --data-dir
    std::size_t maxIdentities = 1'000'000;      // bound user ids; beyond it new ids stay unbound
    std::size_t newIdentitiesPerPrefix = 30;    // new bindings a minute from one IPv4 /24 or IPv6 /64
    // --allowed-origin, repeatable: pages elsewhere that may open the
    // realtime socket, besides the server's own page (normalized origins).
    std::vector<std::string> allowedOrigins;
    // --data-dir: the social services' database (created when missing).
    std::string dataDir = "data";
    int friendRequestTtlMs = 600'000;  // a friend request waits this long for its answer
    int scoreFlushMs = 3000;  // reported scores are written together this often at most
    bool usageEndpoint = false;     // --usage-endpoint: GET /usage answers the operator
    std::string operatorTokenFile;  // --operator-token-file: the token /usage asks for
    // Several processes sharing one Redis (docs/operations.md "Several processes").
    std::optional<RedisAddress> redis;  // --redis redis://HOST:PORT; none: one process, as alone
    std::string publicUrl;   // --public-url ws://host:port/ws: where clients reach this process
    std::string processId;   // --process-id: this process in the directory; default: the host:port of --public-url
    int directoryRenewMs = 2000;  // --directory-renew-ms: entries live three times this unless renewed
    // Not on the command line: the other abuse rules, named here so tests
    // and docs/protocol.md can point at one place.
    int maxStrikes = 5;
    std::size_t maxQueuedFrames = 512;
    int shutdownGraceMs = 3000;
    std::size_t maxHeldFrames = 64;  // frames held while a join or leave is answered
};

// The options, or nothing with the reason (or the usage text) in `error`.
std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

const char* levelName(LogLevel level);

}  // namespace parvanta::server
