#include "load_options.h"

#include <cstdlib>

namespace parvanta::load {

const char* const kLoadUsage =
    "usage: parvanta-load --server ws://HOST:PORT|nats://HOST:PORT [--rooms N] [--seconds S]\n"
    "                     [--rate HZ] [--server-pid PID]\n"
    "  Fills N rooms of 4 connected clients and has every client raise a small\n"
    "  DiceRoll-like event HZ times a second (default 4) for S seconds; every\n"
    "  other member of the room receives it. ws:// speaks parvanta-server's\n"
    "  protocol, nats:// the same traffic through nats-server (one subject per room).\n"
    "  --server-pid  the relay's process, for its memory per room (VmRSS)\n"
    "  Prints one line: relay= rooms= seconds= sent= delivered= delivered_per_s=\n"
    "  p50_ms= p99_ms= rss_before_kb= rss_after_kb= rss_per_room_kb= failures=\n";

namespace {

bool positive(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && value > 0;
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

}  // namespace

bool parseLoadOptions(const std::vector<std::string>& args, LoadOptions& options, std::string& error) {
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
        } else if (name == "--rooms" && positive(value, number) && number < 100000) {
            options.rooms = static_cast<int>(number);
        } else if (name == "--seconds" && positive(value, number)) {
            options.seconds = number;
        } else if (name == "--rate" && positive(value, number) && number <= 1000) {
            options.ratePerClient = number;
        } else if (name == "--server-pid" && positive(value, number)) {
            options.serverPid = static_cast<long>(number);
        } else {
            error = "bad argument '" + name + " " + value + "' (see parvanta-load --help)";
            return false;
        }
    }
    if (!haveServer) {
        error = "--server is required (see parvanta-load --help)";
        return false;
    }
    return true;
}

}  // namespace parvanta::load
