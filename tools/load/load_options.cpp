#include "load_options.h"

#include <algorithm>
#include <cstdlib>
#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/ip/address_v4.hpp>

namespace parvanta::load {

const char* const kLoadUsage =
    "usage: parvanta-load --server ws://HOST:PORT|nats://HOST:PORT [--rooms N] [--offered MSG_PER_S]\n"
    "                     [--seconds S] [--procs K] [--server-pid PID] [--sources N]\n"
    "                     [--flood KIND [--flood-clients N] [--flood-rate R] [--flood-from ADDR]]\n"
    "       parvanta-load --server ... --idle N [--procs K] [--server-pid PID]\n"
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
    "            127.0.0.2 on (default 16), so the server's per-address caps\n"
    "            (64 connections, 64 rooms) hold clients/N of them each.\n"
    "  --flood KIND  hostile clients in a process of their own, for the\n"
    "            measuring window, from ADDR (default 127.0.0.200): silent,\n"
    "            random-joins, rooms, unknown-keys, bad-names or big-frames.\n"
    "            N connections (default 64; silent also holds N half-sent HTTP\n"
    "            requests) send R frames a second each (default 250) and\n"
    "            reconnect at once when the server closes them; their counts\n"
    "            of what was sent and how it was answered are flood_* figures.\n"
    "  Prints one line of key=value figures; latencies are send to receive on\n"
    "  CLOCK_MONOTONIC in ms.\n";

namespace {

bool positive(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && value > 0;
}

bool whole(const std::string& text, double& value, double limit) {
    return positive(text, value) && value <= limit && value == static_cast<double>(static_cast<long long>(value));
}

bool splitAddress(const std::string& url, LoadOptions& options, std::string& error) {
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
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
        error = "--server needs HOST:PORT, not '" + url + "'";
        return false;
    }
    options.host = rest.substr(0, colon);
    options.port = rest.substr(colon + 1);
    return true;
}

bool validAddress(const std::string& text) {
    boost::system::error_code error;
    boost::asio::ip::make_address_v4(text, error);
    return !error;
}

}  // namespace

bool parseLoadOptions(const std::vector<std::string>& args, int availableCores, LoadOptions& options,
                      std::string& error) {
    bool haveServer = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (i + 1 >= args.size()) {
            error = "unknown argument or missing value: '" + name + "'";
            return false;
        }
        const std::string value = args[++i];
        double number = 0;
        if (name == "--server") {
            if (!splitAddress(value, options, error)) return false;
            haveServer = true;
        } else if (name == "--rooms" && whole(value, number, 1'000'000)) {
            options.rooms = static_cast<int>(number);
        } else if (name == "--offered" && positive(value, number) && number <= 100'000'000) {
            options.offeredPerSecond = number;
        } else if (name == "--seconds" && positive(value, number) && number <= 3600) {
            options.seconds = number;
        } else if (name == "--idle" && whole(value, number, 10'000'000)) {
            options.idleClients = static_cast<int>(number);
        } else if (name == "--procs" && whole(value, number, 256)) {
            options.procs = static_cast<int>(number);
        } else if (name == "--server-pid" && whole(value, number, 1e12)) {
            options.serverPid = static_cast<long>(number);
        } else if (name == "--sources" && whole(value, number, 250)) {
            options.sources = static_cast<int>(number);
        } else if (name == "--flood" && floodKindOf(value)) {
            options.flood = floodKindOf(value);
        } else if (name == "--flood-clients" && whole(value, number, 10'000)) {
            options.floodClients = static_cast<int>(number);
        } else if (name == "--flood-rate" && positive(value, number) && number <= 100'000) {
            options.floodRate = number;
        } else if (name == "--flood-from" && validAddress(value)) {
            options.floodFrom = value;
        } else {
            error = "bad argument '" + name + " " + value + "' (see parvanta-load --help)";
            return false;
        }
    }
    if (!haveServer) {
        error = "--server is required (see parvanta-load --help)";
        return false;
    }
    if (options.flood && options.idle()) {
        error = "--flood goes with a traffic run, not --idle";
        return false;
    }
    if (options.procs == 0) options.procs = std::clamp(availableCores / 2, 1, 4);
    // A process with no clients would only wait.
    const int units = options.idle() ? options.idleClients : options.rooms;
    options.procs = std::min(options.procs, units);
    if (!options.idle() && options.ratePerClient() > 1000) {
        error = "--offered " + std::to_string(static_cast<long long>(options.offeredPerSecond)) + " over " +
                std::to_string(options.clients()) + " clients is over 1000 messages a second each";
        return false;
    }
    return true;
}

}  // namespace parvanta::load
