// The option table as a program meets it: both value forms, each kind of
// refusal naming its option, bounds, switches, positionals and the usage.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace parvanta::cli {
namespace {

// Runs argument lists through parseArguments against one table of six options, then checks the
// outcome, the stored values and the usage text. The table's entries write through references into
// the Settings it was made from, so that object must outlive the table, and tests read results
// back from it. Errors are compared as the line describe() makes, which checks the wording along
// with the kind of problem.
struct Settings {
    int seats = 4;
    std::uint64_t seed = 1;
    double speed = 50;
    std::string trace;
    bool course = false;
    bool help = false;
    std::vector<std::string> files;
};

// The limits of --seats and --speed stand here twice, as numbers and inside the `accepts` text, so
// a change to one needs the other.
OptionTable tableFor(Settings& s, bool helpEnds) {
    return {
        whole("--seats", s.seats, 2, 4, "seats at the table", "must be 2, 3 or 4"),
        unsignedWhole("--seed", s.seed, "seed"),
        realNumber("--speed", s.speed, 1, 1000, "speed", "must be a number from 1 to 1000"),
        text("--trace", "FILE", s.trace, "trace file", false, "needs a file name"),
        toggle("--course", s.course, "print the course"),
        helpSwitch(s.help, helpEnds),
    };
}

// `args` needs at least one entry, since a failed comparison labels the case with args.front().
struct Case {
    std::vector<std::string> args;
    std::string error;  // describe() of the problem; empty: parsed
};

TEST(OptionTable, ReadsBothFormsAndNamesTheOptionOfEachProblem) {
    // 18446744073709551615 is 2^64 - 1, the largest seed; the case one above it must be refused,
    // not wrap to 0.
    const std::vector<Case> cases = {
        {{"--seats", "3", "--seed=18446744073709551615", "--speed", "2.5", "--trace=t.jsonl", "--course"}, ""},
        {{"--seats=2", "--seats", "4"}, ""},  // the last one counts
        {{"--seats", "5"}, "--seats must be 2, 3 or 4, not '5'"},
        {{"--seats", "+3"}, "--seats must be 2, 3 or 4, not '+3'"},
        {{"--seats", "-3"}, "--seats must be 2, 3 or 4, not '-3'"},  // a value, though it starts with '-'
        {{"--seats"}, "--seats needs a value"},
        {{"--seed", "18446744073709551616"}, "--seed must be a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
        {{"--speed", "0.5"}, "--speed must be a number from 1 to 1000, not '0.5'"},
        {{"--speed", "5x"}, "--speed must be a number from 1 to 1000, not '5x'"},
        {{"--trace="}, "--trace needs a file name"},
        {{"--course=1"}, "--course takes no value"},
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        // Fresh settings and a fresh table, so no case sees what an earlier one stored.
        Settings settings;
        const OptionTable table = tableFor(settings, false);
        const ParseOutcome outcome = parseArguments(c.args, table);
        const std::string got = outcome.error ? describe(*outcome.error) : "";
        EXPECT_EQ(got, c.error) << c.args.front();
    }
}

TEST(OptionTable, KeepsWhatItRead) {
    Settings s;
    const OptionTable table = tableFor(s, false);
    // Each value given differs from its default (seats 4, seed 1, speed 50), so an option that
    // stored nothing would show.
    ASSERT_TRUE(parseArguments({"--seats", "3", "--seed=42", "--speed", "2.5", "--trace", "t", "--course"}, table).ok());
    EXPECT_EQ(s.seats, 3);
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.speed, 2.5);
    EXPECT_EQ(s.trace, "t");
    EXPECT_TRUE(s.course);
    EXPECT_FALSE(s.help);
}

TEST(OptionTable, ARefusedValueLeavesTheDefault) {
    Settings s;
    const OptionTable table = tableFor(s, false);
    // 9 lies outside [2, 4], so readWhole gives no number and the store function returns before it
    // assigns.
    EXPECT_FALSE(parseArguments({"--seats", "9"}, table).ok());
    EXPECT_EQ(s.seats, 4);
}

TEST(OptionTable, HelpEndsTheParseOnlyWhereTheProgramSaysSo) {
    for (const bool ends : {true, false}) {
        Settings s;
        const OptionTable table = tableFor(s, ends);
        // "--bogus" is the probe: it is an error if read, so ok() is true only when -h stopped the
        // parse before it.
        const ParseOutcome outcome = parseArguments({"-h", "--bogus"}, table);
        EXPECT_TRUE(s.help);
        EXPECT_EQ(outcome.ok(), ends);
    }
}

TEST(OptionTable, PositionalsGoToTheirHandlerWhichMayRefuseThem) {
    Settings s;
    const OptionTable table = tableFor(s, false);
    const PositionalHandler one = [&s](const std::string& file) -> std::optional<std::string> {
        if (!s.files.empty()) return "more than one FILE";
        s.files.push_back(file);
        return std::nullopt;
    };
    // The "2" must go to --seats; passed to the handler, it would be refused as a second file.
    EXPECT_TRUE(parseArguments({"a.save", "--seats", "2"}, table, one).ok());
    EXPECT_EQ(s.files, std::vector<std::string>{"a.save"});
    const ParseOutcome second = parseArguments({"b.save"}, table, one);
    EXPECT_EQ(second.positionalProblem.value_or(""), "more than one FILE");
}

TEST(OptionTable, UsageListsEveryOptionWithHelpAligned) {
    Settings s;
    const OptionTable table = tableFor(s, true);
    const std::string list = optionList(table);
    EXPECT_NE(list.find("  --seats N     seats at the table\n"), std::string::npos) << list;
    EXPECT_NE(list.find("  --trace FILE  trace file\n"), std::string::npos) << list;
    EXPECT_NE(list.find("  --help        this text\n"), std::string::npos) << list;
    // The first line is 34 characters and "[--trace FILE]" would make it 49. The second is 6 + 34
    // = 40, exactly the width, and must not wrap.
    EXPECT_EQ(synopsis(table, 6, 40),
              "[--seats N] [--seed N] [--speed X]\n      [--trace FILE] [--course] [--help]");
}

}  // namespace
}  // namespace parvanta::cli
