#include "options.h"

#include <charconv>

#include "platform/realtime_wire.h"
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
    return "usage: parvanta-server [--host 127.0.0.1] [--port 8080] [--threads N] [--max-rooms N]\n"
           "                       [--max-message-bytes N] [--max-frames-per-second N]\n"
           "                       [--max-connections N] [--max-connections-per-address N]\n"
           "                       [--hello-timeout-ms N] [--log-level debug|info|warn|error] [--web DIR]\n"
           "                       [--allowed-origin https://host[:port]]...\n"
           "--port 0 picks a free port; the chosen one is printed as \"listening port=N\".\n"
           "--web DIR serves the browser client's files from DIR on the same port.\n"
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
        else if (flag == "--allowed-origin") {
            const std::optional<std::string> origin = normalizeOrigin(value);
            ok = origin.has_value();
            if (ok) o.allowedOrigins.push_back(*origin);
        }
        else if (flag == "--port") ok = parseNumber(value, o.port, 0, 65535);
        else if (flag == "--threads") ok = parseNumber(value, o.threads, 1, 256);
        else if (flag == "--max-rooms") ok = parseNumber(value, o.maxRooms, 1, 10'000'000);
        else if (flag == "--max-message-bytes")
            ok = parseNumber(value, o.maxMessageBytes, 256, static_cast<long long>(wire::kMaxFrameBytes));
        else if (flag == "--max-frames-per-second") ok = parseNumber(value, o.maxFramesPerSecond, 1, 1'000'000);
        else if (flag == "--max-connections") ok = parseNumber(value, o.maxConnections, 1, 10'000'000);
        else if (flag == "--max-connections-per-address")
            ok = parseNumber(value, o.maxConnectionsPerAddress, 1, 10'000'000);
        else if (flag == "--hello-timeout-ms") ok = parseNumber(value, o.helloTimeoutMs, 100, 600'000);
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
    return o;
}

}  // namespace parvanta::server
