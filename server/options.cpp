/*
 * Turns command-line arguments into a ServerOptions, or into a text that says why not. One table
 * ties each flag to the variable it fills; parsing writes through it and the usage text is printed
 * from it, so the two list the same flags. After parsing, the flags for several processes are
 * checked together, and then thread, strand and room counts still at zero are worked out. That
 * order matters, because the strand count copies the final thread count.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "cli/option_table.h"
#include "room_table_size.h"
#include "wire/realtime_codec.h"
#include "upgrade_check.h"

namespace parvanta::server {

namespace {

// Each flag, its bounds and its line of help; the defaults come from ServerOptions.
cli::OptionTable serverTable(ServerOptions& o, std::string& redisUrl, bool& help) {
    // The entries refer to `o`, `redisUrl` and `help` themselves, so all three must outlive the
    // table. The Redis URL lands in a plain string first, because checkSeveralProcesses parses it
    // once the other flags are known.
    return {
        cli::text("--host", "H", o.host, "address to listen on (default 127.0.0.1)"),
        cli::whole("--port", o.port, 0, 65535, "port (default 8080; 0: any free one)"),
        cli::whole("--threads", o.threads, 1, 256, "threads running the server (default: one per core)"),
        cli::whole("--room-strands", o.roomStrands, 1, 1024, "strands the rooms are spread over (default: one per thread)"),
        cli::whole("--max-rooms", o.maxRooms, 1, 10'000'000,
                   "rooms on the server (default: as many of the costliest room as fit in a quarter of the memory)"),
        cli::whole("--max-rooms-per-connection", o.maxRoomsPerConnection, 1, 10'000,
                   "rooms alive that one connection created (default 4)"),
        cli::whole("--max-rooms-per-address", o.maxRoomsPerAddress, 1, 10'000'000,
                   "rooms alive created from one remote address (default 64)"),
        cli::whole("--max-rooms-per-prefix", o.maxRoomsPerPrefix, 1, 10'000'000,
                   "rooms alive created from one IPv4 /24 or IPv6 /64 (default 256)"),
        cli::whole("--max-player-ttl-ms", o.maxPlayerTtlMs, 0, 86'400'000,
                   "the longest seat lifetime a client may ask for (default 120000)"),
        cli::whole("--max-empty-room-ttl-ms", o.maxEmptyRoomTtlMs, 0, 86'400'000,
                   "the longest empty-room lifetime a client may ask for (default 120000)"),
        cli::whole("--joins-per-window", o.joinsPerWindow, 1, 1'000'000, "joins per connection in one window (default 5)"),
        cli::whole("--join-window-ms", o.joinWindowMs, 1, 3'600'000, "that window (default 10000)"),
        cli::whole("--join-misses-free", o.joinMissesFree, 0, 1'000'000,
                   "joins by name finding nothing a network may make before it must wait (default 5)"),
        cli::whole("--join-miss-forgive-ms", o.joinMissForgiveMs, 1, 86'400'000,
                   "one such miss of a network is forgiven this often (default 30000)"),
        cli::whole("--join-miss-first-wait-ms", o.joinMissFirstWaitMs, 1, 86'400'000,
                   "the first wait past the free misses, doubled by each further miss (default 1000)"),
        cli::whole("--join-miss-longest-wait-ms", o.joinMissLongestWaitMs, 1, 86'400'000,
                   "the longest wait (default 60000)"),
        cli::whole("--max-strand-lag-ms", o.maxStrandLagMs, 10, 600'000,
                   "/healthz fails when a room strand is further behind (default 2000)"),
        cli::whole("--max-message-bytes", o.maxMessageBytes, 256, static_cast<long long>(wire::kMaxFrameBytes),
                   "one frame (default 16384)"),
        cli::whole("--max-frames-per-second", o.maxFramesPerSecond, 1, 1'000'000,
                   "frames per connection per second (default 200)"),
        cli::whole("--max-bytes-per-second", o.maxBytesPerSecond, 1024, 1'000'000'000,
                   "bytes of frames per connection per second (default 131072)"),
        cli::whole("--idle-timeout-ms", o.idleTimeoutMs, 1000, 900'000,
                   "a WebSocket silent this long is closed, unless its hello asks otherwise (default 60000)"),
        cli::whole("--max-connections", o.maxConnections, 1, 10'000'000,
                   "open TCP connections, HTTP and WebSocket (default 20000)"),
        cli::whole("--max-connections-per-address", o.maxConnectionsPerAddress, 1, 10'000'000,
                   "open TCP connections from one remote address (default 64)"),
        cli::whole("--max-connections-per-prefix", o.maxConnectionsPerPrefix, 1, 10'000'000,
                   "open TCP connections from one IPv4 /24 or IPv6 /64 (default 256)"),
        cli::whole("--hello-timeout-ms", o.helloTimeoutMs, 100, 600'000,
                   "from the WebSocket upgrade to the first hello (default 5000)"),
        cli::whole("--http-timeout-ms", o.httpRequestTimeoutMs, 100, 600'000,
                   "from accept to a whole HTTP request (default 10000)"),
        cli::Option{"--log-level", {}, "debug|info|warn|error", "the least severe line logged (default info)", {},
                    [&o](const std::string& value) {
                        // Comparing with levelName keeps the accepted words and the printed ones
                        // the same. The match is exact: "warn" is taken, while "WARN" or "warning"
                        // falls through to false and leaves the level as it was.
                        for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error})
                            if (value == levelName(level)) {
                                o.logLevel = level;
                                return true;
                            }
                        return false;
                    }},
        cli::text("--web", "DIR", o.webRoot, "serve the browser client's files from DIR on the same port"),
        cli::text("--identity-file", "PATH", o.identityFile, "where the user ids bound to a secret are kept (default DIR/identities.txt of --data-dir)",
                  false),
        cli::text("--data-dir", "DIR", o.dataDir,
                  "the folder of the social services' database, created when missing (default ./data)", false),
        cli::whole("--friend-request-ttl-ms", o.friendRequestTtlMs, 1000, 86'400'000,
                   "how long a friend request waits for its answer (default 600000)"),
        cli::whole("--score-flush-ms", o.scoreFlushMs, 10, 600'000,
                   "reported leaderboard scores and changed nicks are written together this often at most (default 3000)"),
        cli::toggle("--usage-endpoint", o.usageEndpoint,
                    "answer GET /usage (the usage counts) to requests that bring the operator token"),
        cli::text("--operator-token-file", "PATH", o.operatorTokenFile,
                  "the operator token (16 characters or more) that GET /usage asks for as a Bearer token", false),
        cli::whole("--max-identities", o.maxIdentities, 0, 100'000'000, "bound user ids (default 1000000)"),
        cli::whole("--new-identities-per-prefix", o.newIdentitiesPerPrefix, 0, 10'000'000,
                   "user ids bound a minute from one IPv4 /24 or IPv6 /64 (default 30)"),
        cli::Option{"--allowed-origin", {}, "https://host[:port]",
                    "repeatable: a page elsewhere that may open the realtime socket", {},
                    [&o](const std::string& value) {
                        // Only the normalized form is stored. A value that does not normalize adds
                        // nothing and is refused by returning false; each accepted use of the flag
                        // appends one more entry.
                        const std::optional<std::string> origin = normalizeOrigin(value);
                        if (origin) o.allowedOrigins.push_back(*origin);
                        return origin.has_value();
                    }},
        cli::text("--redis", "redis://HOST:PORT", redisUrl,
                  "share rooms with the other processes on this Redis (default: none, one process alone)", false),
        cli::text("--public-url", "ws://HOST:PORT/ws", o.publicUrl,
                  "with --redis: the address clients reach this process at, given to those sent here", false),
        cli::text("--process-id", "ID", o.processId,
                  "with --redis: this process in the directory, kept across restarts (default: HOST:PORT of --public-url)",
                  false),
        cli::whole("--directory-renew-ms", o.directoryRenewMs, 100, 600'000,
                   "with --redis: this process renews its directory entries this often; they expire at 3x (default 2000)"),
        cli::helpSwitch(help, true),
    };
}

// The last two cases read `error.option`, so the parser has to set it for those kinds. The others
// use only the argument as it was typed, since an unknown flag has no table entry to name.
std::string errorLine(const cli::ParseError& error) {
    switch (error.kind) {
        case cli::ParseError::Kind::UnknownOption:
        case cli::ParseError::Kind::Unexpected: return "unknown flag " + error.argument;
        case cli::ParseError::Kind::MissingValue: return "flag " + error.argument + " needs a value";
        case cli::ParseError::Kind::BadValue: return "bad value \"" + error.value + "\" for " + error.option->name;
        case cli::ParseError::Kind::UnwantedValue: return "flag " + error.option->name + " takes no value";
    }
    // Reached only by a kind that has no case above, which then gets the parser's own wording.
    return cli::describe(error);
}

// A process id is a key part in Redis and a log value: short and plain.
bool plainId(const std::string& id) {
    // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
    // a plain char above 127 can be.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
    });
}

// "ws://host:port/path" or "wss://...": what a redirected client is told to
// open, so it must be an address a client can use as it is.
std::optional<std::string> hostPortOf(const std::string& url) {
    // `rfind(prefix, 0) == 0` tests only the start of the string. `scheme` is then the length of
    // the prefix, 5 or 6, and so also the index where the host begins; 0 means neither prefix
    // matched.
    const std::size_t scheme = url.rfind("ws://", 0) == 0 ? 5 : url.rfind("wss://", 0) == 0 ? 6 : 0;
    if (scheme == 0 || url.size() > wire::kMaxServerAddress) return std::nullopt;
    const std::size_t slash = url.find('/', scheme);
    const std::string authority = url.substr(scheme, slash == std::string::npos ? std::string::npos : slash - scheme);
    const std::size_t colon = authority.rfind(':');
    // The empty test must come first: with size 0, `size() - 1` would wrap around to npos and
    // equal the "no colon" result. A missing colon passes, so the port may be left out; a colon at
    // either end means the host or the port is blank.
    if (authority.empty() || colon == 0 || colon == authority.size() - 1) return std::nullopt;
    if (!std::all_of(authority.begin(), authority.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        }))
        return std::nullopt;
    return authority;
}

// Called when at least one of the Redis URL, public URL and process id is set. It fills `o.redis`
// and, if needed, `o.processId` as it goes, so after a false return `o` may be half filled and
// must be dropped, as parseOptions does.
bool checkSeveralProcesses(ServerOptions& o, const std::string& redisUrl, std::string& error) {
    if (redisUrl.empty()) {
        error = "--public-url and --process-id go with --redis";
        return false;
    }
    o.redis = parseRedisUrl(redisUrl, error);
    if (!o.redis) return false;
    const std::optional<std::string> hostPort = hostPortOf(o.publicUrl);
    if (!hostPort) {
        error = o.publicUrl.empty() ? "--redis needs --public-url ws://HOST:PORT/ws: where other processes send clients"
                                    : "bad --public-url \"" + o.publicUrl + "\" (ws://HOST:PORT/PATH or wss://...)";
        return false;
    }
    // The default is set before the check, so it obeys the same rule as a typed id. A host:port
    // that is longer than 64 characters or has brackets, such as "[::1]:8080", therefore needs an
    // explicit --process-id.
    if (o.processId.empty()) o.processId = *hostPort;
    if (!plainId(o.processId)) {
        error = "bad --process-id \"" + o.processId + "\" (1 to 64 letters, digits, - _ . :)";
        return false;
    }
    return true;
}

}  // namespace

// These words are also the values --log-level accepts, so changing one changes the command line.
const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    }
    // Only a value outside the four enumerators gets here.
    return "info";
}

std::string usage() {
    // Nothing is parsed into these; they exist because the table needs variables to refer to.
    ServerOptions scratch;
    std::string redisUrl;
    bool help = false;
    return "usage: parvanta-server [OPTION VALUE]...\n" + cli::optionList(serverTable(scratch, redisUrl, help)) +
           "--port 0 picks a free port; the chosen one is printed as \"listening port=N\".\n"
           "The realtime WebSocket is on path /ws. Browsers may open it from the page this server\n"
           "serves (same origin) and from each --allowed-origin; clients that send no Origin always.\n";
}

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    std::string redisUrl;
    bool help = false;
    const cli::OptionTable table = serverTable(o, redisUrl, help);
    // Errors are looked at before `help`, so when the parser reports one, its line comes first and
    // the usage text follows it.
    if (const cli::ParseOutcome outcome = cli::parseArguments(args, table); outcome.error) {
        error = errorLine(*outcome.error) + "\n" + usage();
        return std::nullopt;
    }
    // Help also returns no options, with the bare usage text in `error`. A caller that must tell
    // help from a mistake cannot do it by the return value alone.
    if (help) {
        error = usage();
        return std::nullopt;
    }
    // Any one of the three flags starts the check, so --public-url without --redis is an error
    // instead of being ignored. With none of them `o.redis` stays empty and the server runs alone.
    if (!redisUrl.empty() || !o.publicUrl.empty() || !o.processId.empty())
        if (!checkSeveralProcesses(o, redisUrl, error)) return std::nullopt;
    // Zero can stand for "not given" here because the table's lower bound for these three flags is
    // 1. hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. With
    // --threads 4 and no --room-strands, both end up as 4.
    if (o.threads == 0) o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (o.roomStrands == 0) o.roomStrands = o.threads;
    // Memory is consulted only when --max-rooms was not given.
    if (o.maxRooms == 0) o.maxRooms = roomTableSizeFor(usableMemoryBytes());
    return o;
}

}  // namespace parvanta::server
