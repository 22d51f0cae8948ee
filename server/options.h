// The server's command line: one flag set for its address and its limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvanta::server {

enum class LogLevel { Debug, Info, Warn, Error };

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;  // 0: any free port (printed as "listening port=N")
    int threads = 1;
    std::size_t maxRooms = 10000;
    std::size_t maxMessageBytes = 16 * 1024;
    LogLevel logLevel = LogLevel::Info;
    int maxFramesPerSecond = 200;  // per connection; load tests raise it
    std::string webRoot;           // --web: the browser client's files; empty serves none
    std::size_t maxConnections = 20000;         // open TCP connections, HTTP and WebSocket
    std::size_t maxConnectionsPerAddress = 64;  // from one remote address
    int helloTimeoutMs = 5000;                  // from the upgrade to the first hello
    // --allowed-origin, repeatable: pages elsewhere that may open the
    // realtime socket, besides the server's own page (normalized origins).
    std::vector<std::string> allowedOrigins;
    // Not on the command line: the other abuse rules, named here so tests
    // and docs/protocol.md can point at one place.
    int maxStrikes = 5;
    std::size_t maxQueuedFrames = 512;
    int shutdownGraceMs = 3000;
};

// The options, or nothing with the reason (or the usage text) in `error`.
std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

const char* levelName(LogLevel level);

}  // namespace parvanta::server
