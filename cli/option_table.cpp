/*
 * Matches a command line against a table of options and renders the help text from the same table.
 * Parsing makes one pass from left to right: each argument is looked up by name, and its value
 * goes to that option's store function, which checks it and writes it. The builders in the second
 * half make store functions that hold a reference to the caller's variable, so that variable has
 * to outlive the table. Problems come back as values, and parsing stops at the first one, with
 * whatever earlier options stored left in place.
 */
#include "option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace parvanta::cli {

namespace {

// Returns a pointer into the table, which a ParseError then carries, so the table must outlive the
// outcome. On duplicate names the earlier entry wins.
const Option* find(const OptionTable& table, const std::string& name) {
    for (const Option& option : table)
        if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
    return nullptr;
}

// The empty check matters because all_of is true for no characters; the unsigned char parameter
// matters because isdigit is undefined for negative values.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string usageOf(const Option& option) {
    return option.takesValue() ? option.name + " " + option.valueName : option.name;
}

}  // namespace

ParseOutcome parseArguments(const std::vector<std::string>& args, const OptionTable& table,
                            const PositionalHandler& positional) {
    ParseOutcome outcome;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // A lone "-" and an empty argument count as positional; "-5" is looked up as an option.
        if (argument.size() < 2 || argument[0] != '-') {
            if (!positional) {
                outcome.error = ParseError{ParseError::Kind::Unexpected, argument, nullptr, {}};
                return outcome;
            }
            // The assignment is intended: a handler result that tests true is a problem and ends
            // the parse.
            if ((outcome.positionalProblem = positional(argument))) return outcome;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only the "--" form splits, at the first '=': "--a=b=c" gives "--a" and "b=c", while
        // "-a=b" is looked up whole. "--a=" carries an empty value, which is not the same as none.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const Option* option = find(table, name);
        if (!option) {
            outcome.error = ParseError{ParseError::Kind::UnknownOption, argument, nullptr, {}};
            return outcome;
        }
        if (!option->takesValue() && value) {
            outcome.error = ParseError{ParseError::Kind::UnwantedValue, argument, option, *value};
            return outcome;
        }
        if (option->takesValue() && !value) {
            if (i + 1 >= args.size()) {
                outcome.error = ParseError{ParseError::Kind::MissingValue, argument, option, {}};
                return outcome;
            }
            // The next argument is taken as it stands, even with a leading dash, so "--low -5"
            // works. Advancing i keeps it from being parsed again.
            value = args[++i];
        }
        if (!option->store(value.value_or(std::string()))) {
            outcome.error = ParseError{ParseError::Kind::BadValue, argument, option, *value};
            return outcome;
        }
        // Later arguments go unread, so mistakes in them are not reported.
        if (option->endsParsing) return outcome;
    }
    return outcome;
}

std::string describe(const ParseError& error) {
    switch (error.kind) {
        case ParseError::Kind::UnknownOption: return "unknown option '" + error.argument + "'";
        case ParseError::Kind::Unexpected: return "unexpected argument '" + error.argument + "'";
        case ParseError::Kind::MissingValue: return error.option->name + " needs a value";
        case ParseError::Kind::UnwantedValue: return error.option->name + " takes no value";
        case ParseError::Kind::BadValue:
            // The accepts text is worded to follow the option's name: "--n must be a whole number
            // from 1 to 9, not 'x'".
            return error.option->name + " " + error.option->accepts +
                   (error.value.empty() ? std::string() : ", not '" + error.value + "'");
    }
    return error.argument;
}

// The first line is not indented but is counted from indent, so the caller prints that many
// characters before it. Items are never split. With indent 7 and width 20, "[--a N]" ends at
// column 14; "[--bb N]" would need 14+1+8=23, so it starts a new line.
std::string synopsis(const OptionTable& table, std::size_t indent, std::size_t width) {
    std::string text;
    std::size_t column = indent;
    for (const Option& option : table) {
        if (option.help.empty()) continue;
        const std::string item = "[" + usageOf(option) + "]";
        if (!text.empty() && column + 1 + item.size() > width) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!text.empty()) {
            text += ' ';
            ++column;
        }
        text += item;
        column += item.size();
    }
    return text;
}

std::string optionList(const OptionTable& table) {
    std::size_t widest = 0;
    // Uses the same filter as the loop below; otherwise the padding subtraction could wrap around.
    for (const Option& option : table)
        if (!option.help.empty()) widest = std::max(widest, usageOf(option).size());
    std::string text;
    for (const Option& option : table) {
        if (option.help.empty()) continue;
        const std::string left = usageOf(option);
        text += "  " + left + std::string(widest - left.size() + 2, ' ') + option.help + "\n";
    }
    return text;
}

std::optional<long long> readWhole(const std::string& text, long long lo, long long hi) {
    // A minus sign is let through only when the range reaches below zero, so "-0" is refused for 0
    // to 9.
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    if (!allDigits(negative ? text.substr(1) : text)) return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow shows up in ec; both bounds are inclusive.
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) return std::nullopt;
    return value;
}

std::string wholeRange(long long lo, long long hi) {
    return "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// Parses separately from readWhole because the upper half of this range does not fit in a long
// long.
Option unsignedWhole(std::string name, std::uint64_t& target, std::string help) {
    return Option{std::move(name), {}, "N", std::move(help), "must be a whole number from 0 to 18446744073709551615",
                  [&target](const std::string& value) {
                      std::uint64_t number = 0;
                      if (!allDigits(value)) return false;
                      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
                      if (ec != std::errc() || end != value.data() + value.size()) return false;
                      target = number;
                      return true;
                  }};
}

Option realNumber(std::string name, double& target, double lo, double hi, std::string help, std::string accepts) {
    return Option{std::move(name), {}, "X", std::move(help), std::move(accepts),
                  [&target, lo, hi](const std::string& value) {
                      char* end = nullptr;
                      const double number = std::strtod(value.c_str(), &end);
                      // strtod stops at the terminator on empty text too, hence the explicit
                      // check. The range test is negated so that NaN, which fails every
                      // comparison, is refused.
                      if (value.empty() || *end != '\0' || !(number >= lo && number <= hi)) return false;
                      target = number;
                      return true;
                  }};
}

Option text(std::string name, std::string valueName, std::string& target, std::string help, bool emptyAllowed,
            std::string accepts) {
    return Option{std::move(name), {}, std::move(valueName), std::move(help),
                  accepts.empty() ? std::string("needs a value") : std::move(accepts),
                  [&target, emptyAllowed](const std::string& value) {
                      if (value.empty() && !emptyAllowed) return false;
                      target = value;
                      return true;
                  }};
}

Option toggle(std::string name, bool& target, std::string help) {
    return Option{std::move(name), {}, {}, std::move(help), {}, [&target](const std::string&) {
                      target = true;
                      return true;
                  }};
}

// With endsParsing set, "-h --bogus" succeeds; without it, the unknown option is still reported.
Option helpSwitch(bool& target, bool endsParsing) {
    Option option = toggle("--help", target, "this text");
    option.alias = "-h";
    option.endsParsing = endsParsing;
    return option;
}

}  // namespace parvanta::cli
