/*
 * Checks number texts in both directions: tables of inputs go through the parse functions, which
 * answer an empty optional for text they refuse, and tables of values go through the format
 * functions, whose strings must match exactly. The last test repeats some of these checks under a
 * C locale with a decimal comma. That locale is shared by the whole process, so the test puts the
 * earlier one back whether it runs or skips.
 */
#include "wire/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace parvanta {
namespace {

// Blanks around the number and one sign are taken, and leading zeros stay decimal, so "\n007 "
// gives 7. A number outside int is refused, not clamped: 2147483647 parses, 2147483648 gives
// nullopt.
TEST(NumberText, ParseIntAcceptsOnlyWholeDecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -17\t", -17},
        {"+8", 8},
        {"\n007 ", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // Arabic-Indic digit three
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, ParseInt64CoversTheTickRange) {
    EXPECT_EQ(parseInt64("637450560000000000"), 637450560000000000LL);
    EXPECT_EQ(parseInt64("9223372036854775807"), std::numeric_limits<long long>::max());
    EXPECT_EQ(parseInt64("-9223372036854775808"), std::numeric_limits<long long>::min());
    EXPECT_EQ(parseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parseInt64("-9223372036854775809"), std::nullopt);
}

// A digit on one side of the dot is enough, but an exponent needs digits of its own, so "4." is 4
// and "1e" is refused. "1e999" is too large for a double and gives nullopt instead of infinity.
TEST(NumberText, ParseDecimalReadsDotFractionsOnly) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"2.138271", 2.138271},
        {" -0.5 ", -0.5},
        {"+3", 3.0},
        {".25", 0.25},
        {"4.", 4.0},
        {"1e3", 1000.0},
        {"2.5E-2", 0.025},
        {"0", 0.0},
        {"2,5", std::nullopt},
        {"1,000.5", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e999", std::nullopt},
        {"1.5f", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.expected) << '"' << c.text << '"';
}

// maxDecimals is an upper limit, and a negative one works like 0, so 3.7 at -2 gives "4". The sign
// is settled after rounding: -0.0000001 at 3 places rounds to zero and is written "0", without a
// minus.
TEST(NumberText, FormatDecimalDropsTrailingZeros) {
    struct Case {
        double value;
        int maxDecimals;
        const char* expected;
    };
    const Case cases[] = {
        {2.138271, 6, "2.138271"},
        {2.0771, 6, "2.0771"},
        {2.0, 6, "2"},
        {2.1382719, 6, "2.138272"},
        {-0.0000001, 3, "0"},
        {-1.25, 1, "-1.2"},  // 1.25 is an exact binary tie
        {1234567.5, 0, "1234568"},
        {0.1, 40, "0.1000000000000000055511151231257827021182"},
        {3.7, -2, "4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDecimal(c.value, c.maxDecimals), c.expected) << c.value << " / " << c.maxDecimals;
    }
    EXPECT_EQ(formatInt(-9000000000LL), "-9000000000");
}

// The exponent form is chosen after rounding to seven digits: 9999999.0 stays plain, while
// 9999999.6 rounds up to 10000000 and becomes "1E+07". On the small side 0.0001 is plain and
// 0.00001 is not.
TEST(NumberText, FormatGeneralKeepsSevenSignificantDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {750.0, "750"},
        {62.5, "62.5"},
        {2.5 * 300, "750"},
        {20000000.0, "2E+07"},
        {15000000.0, "1.5E+07"},
        {9999999.0, "9999999"},
        {9999999.6, "1E+07"},
        {100000000.0, "1E+08"},
        {1234.56789, "1234.568"},
        {0.1f, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-3.5, "-3.5"},
        {-0.0, "0"},
        {1e100, "1E+100"},
        {std::nan(""), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGeneral(c.value), c.expected) << c.value;
}

// A device whose language writes fractions with "," must still read and
// write "." texts. Runs only where such a locale is installed.
TEST(NumberText, DecimalTextsIgnoreTheDeviceLocale) {
    // With nullptr, setlocale just reports the current name. A later call may overwrite that text,
    // so it is copied into a string.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
            commaLocale = name;
            break;
        }
    }
    if (!commaLocale) {
        // The loop may have set a locale that turned out to have no decimal comma, so the old one
        // is restored before the skip too.
        std::setlocale(LC_NUMERIC, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // EXPECT lets the test go on after a failure, so the restoring call at the end is still
    // reached.
    EXPECT_EQ(parseDecimal("2.138271"), 2.138271);
    EXPECT_EQ(parseDecimal("2,5"), std::nullopt);
    EXPECT_EQ(formatDecimal(2.138271, 6), "2.138271");
    EXPECT_EQ(formatGeneral(62.5), "62.5");
    EXPECT_EQ(formatGeneral(15000000.0), "1.5E+07");
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace parvanta
