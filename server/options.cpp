#include "options.h"

#include <algorithm>
#include <thread>

#include <charconv>

#include "wire/realtime_codec.h"
#include "upgrade_check.h"

namespace parvanta::server {

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out, long long lo, long long hi) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) return false;
    out = static_cast<T>(value);
    return true;
}

}  // namespace

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    }
    return "info";
}

std::string usage() {
    return "usage: parvanta-server [--host 127.0.0.1] [--port 8080] [--threads N] [--room-strands N]\n"
           "                       [--max-rooms N] [--max-rooms-per-connection N] [--max-rooms-per-address N]\n"
           "                       [--max-player-ttl-ms N] [--max-empty-room-ttl-ms N]\n"
           "                       [--joins-per-window N] [--join-window-ms N] [--max-strand-lag-ms N]\n"
           "                       [--max-message-bytes N] [--max-frames-per-second N]\n"
           "                       [--max-connections N] [--max-connections-per-address N]\n"
           "                       [--hello-timeout-ms N] [--http-timeout-ms N] [--log-level debug|info|warn|error] [--web DIR]\n"
           "                       [--identity-file PATH] [--max-identities N] [--allowed-origin https://host[:port]]...\n"
           "--port 0 picks a free port; the chosen one is printed as \"listening port=N\".\n"
           "--web DIR serves the browser client's files from DIR on the same port.\n"
           "--identity-file PATH keeps the user ids bound to a secret across restarts.\n"
           "The realtime WebSocket is on path /ws. Browsers may open it from the page this server\n"
           "serves (same origin) and from each --allowed-origin; clients that send no Origin always.\n";
}

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            error = usage();
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "flag " + flag + " needs a value (or is unknown)\n" + usage();
            return std::nullopt;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (flag == "--host") o.host = value;
        else if (flag == "--web") o.webRoot = value;
        else if (flag == "--identity-file") ok = !(o.identityFile = value).empty();
        else if (flag == "--max-identities") ok = parseNumber(value, o.maxIdentities, 0, 100'000'000);
        else if (flag == "--allowed-origin") {
            const std::optional<std::string> origin = normalizeOrigin(value);
            ok = origin.has_value();
            if (ok) o.allowedOrigins.push_back(*origin);
        }
        else if (flag == "--port") ok = parseNumber(value, o.port, 0, 65535);
        else if (flag == "--threads") ok = parseNumber(value, o.threads, 1, 256);
        else if (flag == "--room-strands") ok = parseNumber(value, o.roomStrands, 1, 1024);
        else if (flag == "--max-rooms") ok = parseNumber(value, o.maxRooms, 1, 10'000'000);
        else if (flag == "--max-rooms-per-connection") ok = parseNumber(value, o.maxRoomsPerConnection, 1, 10'000);
        else if (flag == "--max-rooms-per-address") ok = parseNumber(value, o.maxRoomsPerAddress, 1, 10'000'000);
        else if (flag == "--max-player-ttl-ms") ok = parseNumber(value, o.maxPlayerTtlMs, 0, 86'400'000);
        else if (flag == "--max-empty-room-ttl-ms") ok = parseNumber(value, o.maxEmptyRoomTtlMs, 0, 86'400'000);
        else if (flag == "--joins-per-window") ok = parseNumber(value, o.joinsPerWindow, 1, 1'000'000);
        else if (flag == "--join-window-ms") ok = parseNumber(value, o.joinWindowMs, 1, 3'600'000);
        else if (flag == "--max-strand-lag-ms") ok = parseNumber(value, o.maxStrandLagMs, 10, 600'000);
        else if (flag == "--max-message-bytes")
            ok = parseNumber(value, o.maxMessageBytes, 256, static_cast<long long>(wire::kMaxFrameBytes));
        else if (flag == "--max-frames-per-second") ok = parseNumber(value, o.maxFramesPerSecond, 1, 1'000'000);
        else if (flag == "--max-connections") ok = parseNumber(value, o.maxConnections, 1, 10'000'000);
        else if (flag == "--max-connections-per-address")
            ok = parseNumber(value, o.maxConnectionsPerAddress, 1, 10'000'000);
        else if (flag == "--hello-timeout-ms") ok = parseNumber(value, o.helloTimeoutMs, 100, 600'000);
        else if (flag == "--http-timeout-ms") ok = parseNumber(value, o.httpRequestTimeoutMs, 100, 600'000);
        else if (flag == "--log-level") {
            ok = false;
            for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error})
                if (value == levelName(level)) o.logLevel = level, ok = true;
        } else {
            error = "unknown flag " + flag + "\n" + usage();
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + flag + "\n" + usage();
            return std::nullopt;
        }
    }
    if (o.threads == 0) o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (o.roomStrands == 0) o.roomStrands = o.threads;
    return o;
}

}  // namespace parvanta::server
