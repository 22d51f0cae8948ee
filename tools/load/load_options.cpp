/*
 * Turns the arguments into a LoadOptions that a run can use as it stands, and builds the --help
 * text from the same table. loadTable() ties options to fields by reference, so parsing writes
 * straight into the caller's options while checkers such as whole() and splitAddress() refuse bad
 * values. parseLoadOptions() then does what single options cannot: it demands a server, rejects
 * combinations that do not fit and settles the number of processes. A failed parse can leave the
 * options partly filled.
 */
#include "load_options.h"

#include <algorithm>
#include <cstdlib>
#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/ip/address_v4.hpp>

#include "cli/option_table.h"

namespace parvanta::load {

namespace {

// The whole text must be a number: strtod stops at the first character it cannot use, so "10s"
// fails on the 's', and empty text is refused by its own test. A NaN fails because it is not above
// 0. Infinity passes here and is stopped by the callers' limits.
bool positive(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && value > 0;
}

// The limit is tested before the cast, as converting a double too large for long long is
// undefined. 2.5 is cut to 2, which differs from the value, so it is refused; 1e3 stays 1000.
bool whole(const std::string& text, double& value, double limit) {
    return positive(text, value) && value <= limit && value == static_cast<double>(static_cast<long long>(value));
}

bool splitAddress(const std::string& url, LoadOptions& options, std::string& error) {
    error.clear();
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        options.relay = LoadOptions::Relay::Parvanta;
        rest = url.substr(5);
    } else if (url.rfind("nats://", 0) == 0) {
        options.relay = LoadOptions::Relay::Nats;
        rest = url.substr(7);
    } else {
        error = "--server must start with ws:// or nats://, not '" + url + "'";
        return false;
    }
    if (const auto slash = rest.find('/'); slash != std::string::npos) rest = rest.substr(0, slash);
    // The last colon splits host from port; one at the very start or end would leave one of them
    // empty.
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
        error = "--server needs HOST:PORT, not '" + url + "'";
        return false;
    }
    options.host = rest.substr(0, colon);
    options.port = rest.substr(colon + 1);
    error.clear();
    return true;
}

// ws://A:1,ws://B:2,...: the first is the one --server would have named.
bool splitServers(const std::string& list, LoadOptions& options, std::string& error) {
    options.servers.clear();
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        LoadOptions one;
        if (!splitAddress(list.substr(start, end - start), one, error)) return false;
        if (one.relay != LoadOptions::Relay::Parvanta) {
            error = "--servers takes parvanta-server addresses (ws://), not '" + list + "'";
            return false;
        }
        options.servers.emplace_back(one.host, one.port);
        start = end + 1;
    }
    options.relay = LoadOptions::Relay::Parvanta;
    // front() exists: the loop runs at least once, and each pass either adds a server or returns.
    std::tie(options.host, options.port) = options.servers.front();
    return true;
}

// Takes an IPv4 address in figures only; a host name is refused because nothing is looked up.
bool validAddress(const std::string& text) {
    boost::system::error_code error;
    boost::asio::ip::make_address_v4(text, error);
    return !error;
}

// A whole number from 1 to `limit`, read as a decimal (so 1e3 is 1000).
template <class Int>
cli::Option wholeOption(std::string name, std::string valueName, Int& target, double limit, std::string help) {
    // The checker keeps a reference to target, which must therefore outlive the option, and leaves
    // it alone when the value is refused. The cast is sound only while limit fits in Int, so a new
    // option must choose its limit with that in mind.
    return cli::Option{std::move(name), {}, std::move(valueName), std::move(help), {},
                       [&target, limit](const std::string& value) {
                           double number = 0;
                           if (!whole(value, number, limit)) return false;
                           target = static_cast<Int>(number);
                           return true;
                       }};
}

// A number above 0 and up to `limit`.
cli::Option positiveOption(std::string name, std::string valueName, double& target, double limit, std::string help) {
    return cli::Option{std::move(name), {}, std::move(valueName), std::move(help), {},
                       [&target, limit](const std::string& value) {
                           double number = 0;
                           if (!positive(value, number) || number > limit) return false;
                           target = number;
                           return true;
                       }};
}

// The lambdas hold references to o, haveServer and serverProblem, so all three must live as long
// as the table. Both server options write haveServer, and the last one read decides it.
cli::OptionTable loadTable(LoadOptions& o, bool& haveServer, std::string& serverProblem) {
    return {
        cli::Option{"--server", {}, "ws://HOST:PORT|nats://HOST:PORT", "the relay: parvanta-server or nats-server", {},
                    [&](const std::string& value) { return haveServer = splitAddress(value, o, serverProblem); }},
        cli::Option{"--servers", {}, "ws://HOST:PORT,...", "several parvanta-server processes, one per load process in turn",
                    {}, [&](const std::string& value) { return haveServer = splitServers(value, o, serverProblem); }},
        wholeOption("--rooms", "N", o.rooms, 1'000'000, "rooms of 4 clients (default 1000)"),
        positiveOption("--offered", "MSG_PER_S", o.offeredPerSecond, 100'000'000,
                       "events raised a second by all clients (default 30000)"),
        positiveOption("--seconds", "S", o.seconds, 3600, "the measuring window (default 10)"),
        wholeOption("--idle", "N", o.idleClients, 10'000'000, "the idle run: N silent connections"),
        wholeOption("--procs", "K", o.procs, 256, "load processes (default min(4, cores/2))"),
        wholeOption("--server-pid", "PID", o.serverPid, 1e12, "the relay's process, for its CPU and memory"),
        wholeOption("--sources", "N", o.sources, 250, "loopback addresses of the measured clients (default 16)"),
        cli::Option{"--flood", {}, "KIND", "hostile clients beside the measured ones", {},
                    [&o](const std::string& value) { return (o.flood = floodKindOf(value)).has_value(); }},
        wholeOption("--flood-clients", "N", o.floodClients, 10'000, "flooding connections (default 64)"),
        positiveOption("--flood-rate", "R", o.floodRate, 100'000, "frames a second per flooder (default 250)"),
        cli::Option{"--flood-from", {}, "ADDR", "the flooders' source address (default 127.0.0.200)", {},
                    [&o](const std::string& value) {
                        if (!validAddress(value)) return false;
                        o.floodFrom = value;
                        return true;
                    }},
        cli::helpSwitch(o.help, true),
    };
}

// serverProblem goes first because it says what is wrong with the address. splitAddress() empties
// it on success, so an accepted address leaves nothing behind to hide a later option's own error.
// error.option is read only for BadValue.
std::string errorLine(const cli::ParseError& error, const std::string& serverProblem) {
    switch (error.kind) {
        case cli::ParseError::Kind::MissingValue: return "unknown argument or missing value: '" + error.argument + "'";
        case cli::ParseError::Kind::BadValue:
            if (!serverProblem.empty()) return serverProblem;
            return "bad argument '" + error.option->name + " " + error.value + "' (see parvanta-load --help)";
        default: return "unknown argument '" + error.argument + "' (see parvanta-load --help)";
    }
}

}  // namespace

// The table needs something to refer to even when only its texts are used, so it is built over
// throwaway variables that live until the list is made.
std::string loadUsage() {
    LoadOptions scratch;
    bool haveServer = false;
    std::string serverProblem;
    return "usage: parvanta-load --server ws://HOST:PORT|nats://HOST:PORT [--rooms N] [--offered MSG_PER_S]\n"
           "                     [--seconds S] [--procs K] [--server-pid PID] [--sources N]\n"
           "                     [--flood KIND [--flood-clients N] [--flood-rate R] [--flood-from ADDR]]\n"
           "       parvanta-load --server ... --idle N [--procs K] [--server-pid PID]\n"
           "       parvanta-load --servers ws://HOST:PORT,ws://HOST:PORT,... [as with --server]\n" +
           cli::optionList(loadTable(scratch, haveServer, serverProblem)) +
           "  Fills N rooms (default 1000) of 4 connected clients; together they raise\n"
           "  MSG_PER_S DiceRoll-sized events a second (default 30000), spread evenly over\n"
           "  the clients, for S seconds (default 10). Every message reaches the three\n"
           "  other members of its room: each of those receipts is one delivery, so a\n"
           "  relay that keeps up delivers 3 x MSG_PER_S a second. ws:// speaks\n"
           "  parvanta-server's protocol, nats:// the same traffic through nats-server\n"
           "  (one subject per room). The clients are split by room over K processes\n"
           "  (default min(4, cores/2)) whose figures are merged.\n"
           "  --idle N  opens N connections that say hello and then stay silent\n"
           "            (answering pings), and reports the relay's memory per client.\n"
           "  --server-pid  the relay's process, for its CPU seconds and memory (VmRSS)\n"
           "  --sources N  the measured clients come from N loopback addresses,\n"
           "            127.1.0.2, 127.1.1.2, ... (default 16), each in a /24 of its\n"
           "            own, so the server's per-address and per-network caps\n"
           "            (64 connections, 64 rooms an address) hold clients/N each.\n"
           "  --flood KIND  hostile clients in a process of their own, for the\n"
           "            measuring window, from ADDR (default 127.0.0.200): silent,\n"
           "            random-joins, rooms, unknown-keys, bad-names, big-frames or arrays.\n"
           "            N connections (default 64; silent also holds N half-sent HTTP\n"
           "            requests) send R frames a second each (default 250) and\n"
           "            reconnect at once when the server closes them; their counts\n"
           "            of what was sent and how it was answered are flood_* figures.\n"
           "  --servers  the processes of one deployment: the K load processes take\n"
           "            them in turn, so each room lives on one of them.\n"
           "  Prints one line of key=value figures; latencies are send to receive on\n"
           "  CLOCK_MONOTONIC in ms.\n";
}

bool parseLoadOptions(const std::vector<std::string>& args, int availableCores, LoadOptions& options,
                      std::string& error) {
    bool haveServer = false;
    std::string serverProblem;
    const cli::OptionTable table = loadTable(options, haveServer, serverProblem);
    if (const cli::ParseOutcome outcome = cli::parseArguments(args, table); outcome.error) {
        error = errorLine(*outcome.error, serverProblem);
        return false;
    }
    // Help wins over a missing --server. The checks and defaults below are skipped, so procs may
    // still be 0 and the caller must look at help first.
    if (options.help) return true;
    if (!haveServer) {
        error = "--server is required (see parvanta-load --help)";
        return false;
    }
    if (options.flood && options.idle()) {
        error = "--flood goes with a traffic run, not --idle";
        return false;
    }
    // Still 0 means that --procs was not given, since wholeOption() refuses 0. The default is half
    // the cores, kept within 1 to 4: 1 core gives 1, 6 give 3, 32 give 4.
    if (options.procs == 0) options.procs = std::clamp(availableCores / 2, 1, 4);
    // A process with no clients would only wait.
    const int units = options.idle() ? options.idleClients : options.rooms;
    // With 2 rooms and 4 processes only 2 start. spawnAll() divides by this number, so it must
    // stay at least 1.
    options.procs = std::min(options.procs, units);
    // The defaults give 30000 / (1000 x 4) = 7.5 messages a second each. One room at the same
    // --offered would need 7500 from each client and is refused.
    if (!options.idle() && options.ratePerClient() > 1000) {
        error = "--offered " + std::to_string(static_cast<long long>(options.offeredPerSecond)) + " over " +
                std::to_string(options.clients()) + " clients is over 1000 messages a second each";
        return false;
    }
    return true;
}

}  // namespace parvanta::load
