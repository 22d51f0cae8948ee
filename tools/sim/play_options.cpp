/*
 * Turns the arguments after "play" into a PlayOptions and builds the help text from the same
 * option tables, so that the two agree. One table holds the offline options, another the online
 * ones; their handlers write straight into the PlayOptions they were built for, which must
 * therefore outlive the table. Parsing joins both tables and adds the help switch, while the usage
 * text formats them separately. Rules that involve several options are checked after the whole
 * command line has been read.
 */
#include "play_options.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "cli/option_table.h"
#include "player/static_strings.h"

namespace parvanta::sim {

namespace {

// Built from the game's own fee table, so that the error text for --fee lists exactly the values
// its handler accepts.
std::string feeList() {
    std::string list;
    for (int fee : StaticStrings::bidValues) list += (list.empty() ? "" : ", ") + std::to_string(fee);
    return list;
}

// Offline options first: the usage lists them under the offline synopsis.
cli::OptionTable offlineTable(PlayOptions& o) {
    // The handlers hold `o` by reference and store a value as soon as it is accepted, so a command
    // line that fails later leaves the earlier values in place.
    return {
        cli::whole("--seats", o.seats, 2, 4, "seats at the table, 2 to 4 (default 4)", "must be 2, 3 or 4"),
        cli::Option{"--mode", {}, "M", "classic, master or quick (default classic)",
                    "must be classic, master or quick",
                    [&o](const std::string& value) { return parseModeName(value, o.mode); }},
        cli::Option{"--fee", {}, "N", "entry fee, one of the game's fees (default 300)", "must be one of " + feeList(),
                    [&o](const std::string& value) {
                        // The upper bound keeps the number within int, so the cast below cannot
                        // change it.
                        const std::optional<long long> fee = cli::readWhole(value, 0, 1'000'000'000);
                        const auto& fees = StaticStrings::bidValues;
                        // The empty result has to be ruled out first, because *fee on an empty
                        // optional is undefined.
                        if (!fee || std::find(fees.begin(), fees.end(), *fee) == fees.end()) return false;
                        o.fee = static_cast<int>(*fee);
                        return true;
                    }},
        cli::unsignedWhole("--seed", o.seed, "seed of the device and of the local seat's choices (default 1)"),
        cli::whole("--matches", o.matches, 1, 2147483647, "matches to play one after another (default 1)"),
        cli::text("--trace", "FILE", o.traceFile, "write every match fact as JSON lines (format: docs/trace.md)",
                  false, "needs a file name"),
        cli::toggle("--course", o.course, "print every fact as a readable line"),
    };
}

cli::OptionTable onlineTable(PlayOptions& o) {
    // --online appends to the list, which is how repeated options and comma lists add up. --humans
    // takes 1 to 4 here whatever the table, since --tables may come later on the command line;
    // parsePlayOptions() checks that the two fit.
    return {
        cli::Option{"--online", {}, "ws://HOST:PORT",
                    "play through parvanta-server at that address; repeated or a comma list: the processes of "
                    "one deployment, the devices spread over them in turn",
                    "needs ws://HOST:PORT (or several, apart by commas)",
                    [&o](const std::string& value) { return addServerAddresses(value, o.online); }},
        cli::Option{"--tables", {}, "T", "two, four or private (default two)", "must be two, four or private",
                    [&o](const std::string& value) {
                        // Compared exactly, so "Two" is refused, whereas --mode goes through
                        // parseModeName() and ignores letter case.
                        if (value != "two" && value != "four" && value != "private") return false;
                        o.tables = value;
                        return true;
                    }},
        cli::whole("--humans", o.humans, 1, 4, "devices at each table (default: every seat; private: 2)",
                   "must be 1 to 4"),
        cli::whole("--parallel", o.parallel, 1, 256, "tables played at a time (default 1)", "must be 1 to 256"),
        cli::realNumber("--speed", o.speed, 1, 1000, "virtual seconds per real second (default 50)",
                        "must be a number from 1 to 1000"),
    };
}

// The help switch is added here and not in the two tables, so the option lists in the usage text,
// which are made from those, do not contain it.
cli::OptionTable playTable(PlayOptions& o) {
    cli::OptionTable table = offlineTable(o);
    for (cli::Option& option : onlineTable(o)) table.push_back(std::move(option));
    table.push_back(cli::helpSwitch(o.help, false));
    return table;
}

std::string makeUsage() {
    // The handlers need an object to refer to; this one serves only for building the text and is
    // dropped afterwards.
    PlayOptions scratch;
    const cli::OptionTable offline = offlineTable(scratch);
    const cli::OptionTable online = onlineTable(scratch);
    return "usage: parvanta-sim play " + cli::synopsis(offline, 25, 86) +
           "\n"
           "  Plays offline matches against computer seats at compressed time. The local\n"
           "  seat taps its dice and a random highlighted pawn after a short pause.\n" +
           cli::optionList(offline) +
           "online: parvanta-sim play --online ws://HOST:PORT[,...] [--tables two|four|private]\n"
           "                         [--humans N] [--parallel N] [--speed X] [--mode ...] [--fee N]\n"
           "                         [--seed N] [--matches N]\n" +
           cli::optionList(online) +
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
}

// Puts a parse error into one line by joining the option's name, its rule and the value: "--seats
// 5" gives "--seats must be 2, 3 or 4, not '5'".
std::string errorLine(const cli::ParseError& error) {
    if (error.kind == cli::ParseError::Kind::UnknownOption || error.kind == cli::ParseError::Kind::Unexpected)
        return "unknown argument '" + error.argument + "' (see parvanta-sim play --help)";
    // Must stand before the general BadValue case, which would add the rejected value to the
    // message.
    if (error.kind == cli::ParseError::Kind::BadValue && error.option->name == "--trace")
        return "--trace needs a file name";
    if (error.kind == cli::ParseError::Kind::BadValue)
        return error.option->name + " " + error.option->accepts + ", not '" + error.value + "'";
    return cli::describe(error);
}

}  // namespace

bool addServerAddresses(const std::string& value, std::vector<std::string>& addresses) {
    // Gathered apart from `addresses`, so that a bad entry late in the list leaves the caller's
    // list as it was.
    std::vector<std::string> added;
    std::size_t start = 0;
    while (start <= value.size()) {
        // find() gives npos when no comma is left, and the minimum turns that into the end of the
        // text.
        const std::size_t end = std::min(value.find(',', start), value.size());
        const std::string one = value.substr(start, end - start);
        if (one.rfind("ws://", 0) != 0 || one.size() <= 5) return false;
        added.push_back(one);
        start = end + 1;
    }
    addresses.insert(addresses.end(), added.begin(), added.end());
    return true;
}

const std::string& playUsage() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string usage = makeUsage();
    return usage;
}

bool parseModeName(const std::string& text, MyGameMode& mode) {
    std::string lower = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char holding a non-ASCII byte can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // An unknown name leaves `mode` unchanged.
    if (lower == "classic") mode = MyGameMode::Classic;
    else if (lower == "master") mode = MyGameMode::Master;
    else if (lower == "quick") mode = MyGameMode::Quick;
    else return false;
    return true;
}

bool parsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error) {
    const cli::OptionTable table = playTable(options);
    if (const cli::ParseOutcome outcome = cli::parseArguments(args, table); outcome.error) {
        error = errorLine(*outcome.error);
        return false;
    }
    // Done after parsing because options may come in any order: "--humans 4 --tables four" is
    // fine, although 4 does not fit the default table of two.
    if (!options.online.empty()) {
        const int seats = options.tables == "two" ? 2 : 4;
        // Zero can only mean that --humans was not given, since the option itself starts at 1. The
        // default is filled in before the tests, so they see the number that will be used.
        if (options.humans == 0) options.humans = options.tables == "private" ? 2 : seats;
        if (options.humans > seats) {
            error = "--humans " + std::to_string(options.humans) + " does not fit a table of " + std::to_string(seats);
            return false;
        }
        if (options.tables == "private" && options.humans < 2) {
            error = "a private table needs --humans 2 or more (its start button waits for a guest)";
            return false;
        }
        // The course printer is attached by the offline run, which online play does not go
        // through.
        if (options.course) {
            error = "--course is for offline play";
            return false;
        }
    }
    return true;
}

}  // namespace parvanta::sim
