#include "play_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "player/static_strings.h"

namespace parvanta::sim {

const char* const kPlayUsage =
    "usage: parvanta-sim play [--seats 2|3|4] [--mode classic|master|quick] [--fee N]\n"
    "                         [--seed N] [--matches N] [--trace FILE] [--course]\n"
    "  Plays offline matches against computer seats at compressed time. The local\n"
    "  seat taps its dice and a random highlighted pawn after a short pause.\n"
    "  --seats N     seats at the table, 2 to 4 (default 4)\n"
    "  --mode M      classic, master or quick (default classic)\n"
    "  --fee N       entry fee, one of the game's fees (default 300)\n"
    "  --seed N      seed of the device and of the local seat's choices (default 1)\n"
    "  --matches N   matches to play one after another (default 1)\n"
    "  --trace FILE  write every match fact as JSON lines (format: docs/trace.md)\n"
    "  --course      print every fact as a readable line\n"
    "online: parvanta-sim play --online ws://HOST:PORT [--tables two|four|private]\n"
    "                         [--humans N] [--parallel N] [--speed X] [--mode ...] [--fee N]\n"
    "                         [--seed N] [--matches N]\n"
    "  Every table has N headless devices that log in through the server, meet\n"
    "  there (a random table, or a private room the first device creates and the\n"
    "  others join by its code), play with computer players in the empty seats\n"
    "  and compare their boards and places at the results window. All devices\n"
    "  share one clock, X times faster than real time (default 50). Random tables\n"
    "  played side by side each take the next mode and fee after the chosen ones,\n"
    "  so that they do not meet each other. --trace PREFIX writes one trace per\n"
    "  device, PREFIX.<device>.jsonl (t0d1: table 0, device 1).\n"
    "  Ends with the line 'matches=N failures=K mean_ms=X'; exits 1 when a match\n"
    "  broke an invariant, 2 on a bad argument.\n";

namespace {

template <class Int>
bool parseWhole(const std::string& text, Int& value) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string feeList() {
    std::string list;
    for (int fee : StaticStrings::bidValues) list += (list.empty() ? "" : ", ") + std::to_string(fee);
    return list;
}

}  // namespace

bool parseModeName(const std::string& text, MyGameMode& mode) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "classic") mode = MyGameMode::Classic;
    else if (lower == "master") mode = MyGameMode::Master;
    else if (lower == "quick") mode = MyGameMode::Quick;
    else return false;
    return true;
}

bool parsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--course") {
            if (hasValue) {
                error = "--course takes no value";
                return false;
            }
            options.course = true;
            continue;
        }
        const bool known = name == "--seats" || name == "--mode" || name == "--fee" || name == "--seed" ||
                           name == "--matches" || name == "--trace" || name == "--online" ||
                           name == "--tables" || name == "--humans" || name == "--parallel" || name == "--speed";
        if (!known) {
            error = "unknown argument '" + args[i] + "' (see parvanta-sim play --help)";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (name == "--seats") {
            if (!parseWhole(value, options.seats) || options.seats < 2 || options.seats > 4) {
                error = "--seats must be 2, 3 or 4, not '" + value + "'";
                return false;
            }
        } else if (name == "--mode") {
            if (!parseModeName(value, options.mode)) {
                error = "--mode must be classic, master or quick, not '" + value + "'";
                return false;
            }
        } else if (name == "--fee") {
            const bool listed = parseWhole(value, options.fee) &&
                                std::find(StaticStrings::bidValues.begin(), StaticStrings::bidValues.end(),
                                          options.fee) != StaticStrings::bidValues.end();
            if (!listed) {
                error = "--fee must be one of " + feeList() + ", not '" + value + "'";
                return false;
            }
        } else if (name == "--seed") {
            if (!parseWhole(value, options.seed)) {
                error = "--seed must be a whole number from 0 to 18446744073709551615, not '" + value + "'";
                return false;
            }
        } else if (name == "--matches") {
            if (!parseWhole(value, options.matches) || options.matches < 1) {
                error = "--matches must be a whole number from 1 to 2147483647, not '" + value + "'";
                return false;
            }
        } else if (name == "--online") {
            if (value.rfind("ws://", 0) != 0 || value.size() <= 5) {
                error = "--online needs ws://HOST:PORT, not '" + value + "'";
                return false;
            }
            options.online = value;
        } else if (name == "--tables") {
            if (value != "two" && value != "four" && value != "private") {
                error = "--tables must be two, four or private, not '" + value + "'";
                return false;
            }
            options.tables = value;
        } else if (name == "--humans") {
            if (!parseWhole(value, options.humans) || options.humans < 1 || options.humans > 4) {
                error = "--humans must be 1 to 4, not '" + value + "'";
                return false;
            }
        } else if (name == "--parallel") {
            if (!parseWhole(value, options.parallel) || options.parallel < 1 || options.parallel > 256) {
                error = "--parallel must be 1 to 256, not '" + value + "'";
                return false;
            }
        } else if (name == "--speed") {
            char* end = nullptr;
            options.speed = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(options.speed >= 1 && options.speed <= 1000)) {
                error = "--speed must be a number from 1 to 1000, not '" + value + "'";
                return false;
            }
        } else {  // --trace
            if (value.empty()) {
                error = "--trace needs a file name";
                return false;
            }
            options.traceFile = value;
        }
    }
    if (!options.online.empty()) {
        const int seats = options.tables == "two" ? 2 : 4;
        if (options.humans == 0) options.humans = options.tables == "private" ? 2 : seats;
        if (options.humans > seats) {
            error = "--humans " + std::to_string(options.humans) + " does not fit a table of " + std::to_string(seats);
            return false;
        }
        if (options.tables == "private" && options.humans < 2) {
            error = "a private table needs --humans 2 or more (its start button waits for a guest)";
            return false;
        }
        if (options.course) {
            error = "--course is for offline play";
            return false;
        }
    }
    return true;
}

}  // namespace parvanta::sim
