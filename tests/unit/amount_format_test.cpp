/*
 * Pins down the texts made from coin amounts: plain digits, thousands grouped with blanks, short k
 * and M forms, and a countdown that holds on to one unit. The cases gather where the forms part
 * ways, at zero, single digits, negatives, unit borders and rounding.
 */
#include "player/amount_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace parvanta {
namespace {

TEST(AmountFormat, FullIsPlainDigits) {
    EXPECT_EQ(formatFull(15000), "15000");
    EXPECT_EQ(formatFull(-300), "-300");
    EXPECT_EQ(formatFull(0), "0");
}

TEST(AmountFormat, GroupedSeparatesThousandsWithBlanks) {
    struct Case {
        int amount;
        const char* grouped;
    };
    // A lone digit is padded to two, with the sign outside the padding. The smallest int is
    // included because its magnitude does not fit an int, so simply negating it would overflow.
    const Case cases[] = {
        {1234567, "1 234 567"}, {1000, "1 000"}, {-2500, "-2 500"}, {5, "05"},
        {-5, "-05"}, {0, "00"}, {400, "400"}, {5000, "5 000"}, {250000, "250 000"},
        {std::numeric_limits<int>::min(), "-2 147 483 648"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGrouped(c.amount), c.grouped) << c.amount;
    // The coin label's one exception.
    EXPECT_EQ(formatBalanceLabel(0), "0");
    EXPECT_EQ(formatBalanceLabel(5), "05");
    EXPECT_EQ(formatBalanceLabel(1234567), "1 234 567");
}

TEST(AmountFormat, ShortUsesUnitsAndOneDecimalWhenNotWhole) {
    struct Case {
        long long amount;
        const char* text;
    };
    // The unit is chosen before rounding, so 999999 stays in thousands as 1000.0k. Only exact
    // multiples drop the decimal: 1000 gives 1k, but 1049 gives 1.0k.
    const Case cases[] = {
        {0, "0"},           {999, "999"},         {-2500, "-2500"},   {1000, "1k"},
        {1500, "1.5k"},     {1250, "1.3k"},       {1550, "1.6k"},     {1450, "1.5k"},
        {1049, "1.0k"},     {15000, "15k"},       {100000, "100k"},   {999999, "1000.0k"},
        {1000000, "1M"},    {1500000, "1.5M"},    {1250000, "1.3M"},  {10000000, "10M"},
        {40000000, "40M"},  {2147483647, "2147.5M"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatShort(c.amount), c.text) << c.amount;
}

TEST(AmountFormat, CountdownKeepsTheStartingUnitAndOneDecimal) {
    // The unit is taken once from the starting amount, so 999 still reads 1.0k on the way down.
    const ShortUnit unit = shortUnitFor(15000);
    ASSERT_EQ(unit, ShortUnit::Thousand);
    EXPECT_EQ(formatCountdown(15000, unit), "15.0k");
    EXPECT_EQ(formatCountdown(7250, unit), "7.3k");
    EXPECT_EQ(formatCountdown(999, unit), "1.0k");
    EXPECT_EQ(formatCountdown(0, unit), "0.0k");
    EXPECT_EQ(formatCountdown(40000000, shortUnitFor(40000000)), "40.0M");
    EXPECT_EQ(formatCountdown(600, shortUnitFor(600)), "600");
    EXPECT_EQ(shortUnitFor(999), ShortUnit::One);
    EXPECT_EQ(shortUnitFor(1000000), ShortUnit::Million);
}

}  // namespace
}  // namespace parvanta
