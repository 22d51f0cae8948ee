// A program's command line as a table: each option names itself, what its
// value looks like, its line of help, what a good value is and where it is
// kept. parseArguments reads "--name value" and "--name=value" against the
// table and stops at the first problem, which names the option; each
// program words its own errors from it. The usage text is made from the
// same table, so a flag cannot be read but missing from --help.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvanta::cli {

struct Option {
    std::string name;       // "--seats"
    std::string alias;      // "-h"; empty: none
    std::string valueName;  // "N" in the usage; empty: a switch, which takes no value
    std::string help;       // its line in the usage text; empty leaves it out
    std::string accepts;    // a good value, for errors: "must be 2, 3 or 4"
    // Keeps the value (a switch gets ""); false refuses it and keeps nothing.
    std::function<bool(const std::string& value)> store;
    bool endsParsing = false;  // e.g. --help: nothing after it is read

    bool takesValue() const { return !valueName.empty(); }
};

using OptionTable = std::vector<Option>;

struct ParseError {
    enum class Kind {
        UnknownOption,  // not in the table
        MissingValue,   // the last argument, and it needs a value
        BadValue,       // store() refused it
        UnwantedValue,  // --switch=value
        Unexpected,     // an argument that is no option, where none is taken
    };
    Kind kind;
    std::string argument;           // as typed
    const Option* option = nullptr;  // null for UnknownOption and Unexpected
    std::string value;
};

// `positional` receives each argument that does not start with "-" (and is
// not an option's value); without it such an argument is Unexpected. It may
// refuse one with a reason, which ends the parse with that reason.
using PositionalHandler = std::function<std::optional<std::string>(const std::string& argument)>;

struct ParseOutcome {
    std::optional<ParseError> error;
    std::optional<std::string> positionalProblem;  // what `positional` said
    bool ok() const { return !error && !positionalProblem; }
};

ParseOutcome parseArguments(const std::vector<std::string>& args, const OptionTable& table,
                            const PositionalHandler& positional = {});

// "NAME ACCEPTS, not 'VALUE'" and the like: one line, naming the option.
std::string describe(const ParseError& error);

// "[--seats N] [--mode M] [--course]" wrapped to `width`, each further line
// indented by `indent` spaces.
std::string synopsis(const OptionTable& table, std::size_t indent, std::size_t width = 100);
// One line per option with help: "  --seats N   seats at the table".
std::string optionList(const OptionTable& table);

// Table entries for the common kinds of value. A whole number is digits
// only (a leading '-' where `lo` is negative) within [lo, hi]; `accepts`
// defaults to "must be a whole number from LO to HI".
std::optional<long long> readWhole(const std::string& text, long long lo, long long hi);
std::string wholeRange(long long lo, long long hi);

template <class Int>
Option whole(std::string name, Int& target, long long lo, long long hi, std::string help, std::string accepts = {}) {
    Option option{std::move(name), {}, "N", std::move(help), accepts.empty() ? wholeRange(lo, hi) : std::move(accepts),
                  [&target, lo, hi](const std::string& value) {
                      const std::optional<long long> number = readWhole(value, lo, hi);
                      if (number) target = static_cast<Int>(*number);
                      return number.has_value();
                  }};
    return option;
}
// Any 64-bit unsigned value.
Option unsignedWhole(std::string name, std::uint64_t& target, std::string help);
// A decimal number (as strtod reads it) within [lo, hi].
Option realNumber(std::string name, double& target, double lo, double hi, std::string help, std::string accepts = {});
// Any text; an empty one is refused unless `emptyAllowed`.
Option text(std::string name, std::string valueName, std::string& target, std::string help, bool emptyAllowed = true,
            std::string accepts = {});
Option toggle(std::string name, bool& target, std::string help);
// --help and -h: sets `target` and, with `endsParsing`, reads no further.
Option helpSwitch(bool& target, bool endsParsing);

}  // namespace parvanta::cli
