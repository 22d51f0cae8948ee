/*
 * Turns amounts into display text, either as grouped digits or shortened with a unit suffix. The
 * short forms share one integer rounding helper; formatShort picks the unit from the amount, while
 * formatCountdown takes it from the caller.
 */
#include "player/amount_format.h"

namespace parvanta {
namespace {

constexpr long long kThousand = 1000;
constexpr long long kMillion = 1000000;

long long unitValue(ShortUnit unit) {
    switch (unit) {
        case ShortUnit::Thousand: return kThousand;
        case ShortUnit::Million: return kMillion;
        case ShortUnit::One: break;
    }
    return 1;
}

const char* unitSuffix(ShortUnit unit) {
    switch (unit) {
        case ShortUnit::Thousand: return "k";
        case ShortUnit::Million: return "M";
        case ShortUnit::One: break;
    }
    return "";
}

// Magnitude without overflow for the most negative value.
unsigned long long magnitudeOf(long long value) {
    return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}

// amount / unit with one decimal, the exact quotient rounded half away from
// zero. Integer arithmetic keeps 1250 / 1000 from turning into 1.2499...
std::string withOneDecimal(long long amount, long long unit) {
    const unsigned long long u = static_cast<unsigned long long>(unit);
    const unsigned long long m = magnitudeOf(amount);
    // Splitting off the remainder avoids multiplying the whole magnitude by ten. For 1250 / 1000
    // this is 10 + (2500 + 500) / 1000 = 13, written "1.3".
    const unsigned long long tenths = (m / u) * 10 + ((m % u) * 10 + u / 2) / u;
    // A negative amount that rounds to zero loses its sign: -40 in thousands gives "0.0".
    std::string text = (amount < 0 && tenths != 0) ? "-" : "";
    text += std::to_string(tenths / 10);
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
    return text;
}

}  // namespace

std::string formatFull(int amount) { return std::to_string(amount); }

std::string formatGrouped(int amount) {
    std::string digits = std::to_string(magnitudeOf(amount));
    // Pads to two digits, so 7 becomes "07" and 0 becomes "00"; formatBalanceLabel handles zero
    // itself for that reason.
    if (digits.size() < 2) digits.insert(0, 1, '0');
    std::string text = amount < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: 1234567 becomes "1 234
        // 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
        text += digits[i];
    }
    return text;
}

std::string formatBalanceLabel(int amount) { return amount == 0 ? "0" : formatGrouped(amount); }

ShortUnit shortUnitFor(long long amount) {
    // Negative amounts match neither threshold, so formatShort writes them in full.
    if (amount >= kMillion) return ShortUnit::Million;
    if (amount >= kThousand) return ShortUnit::Thousand;
    return ShortUnit::One;
}

std::string formatShort(long long amount) {
    const ShortUnit unit = shortUnitFor(amount);
    if (unit == ShortUnit::One) return std::to_string(amount);
    const long long value = unitValue(unit);
    // Exact multiples drop the decimal: 2000 gives "2k", 1250 gives "1.3k".
    if (amount % value == 0) return std::to_string(amount / value) + unitSuffix(unit);
    return withOneDecimal(amount, value) + unitSuffix(unit);
}

std::string formatCountdown(long long amount, ShortUnit unit) {
    if (unit == ShortUnit::One) return std::to_string(amount);
    // Keeps the decimal and the given unit even below one unit: in thousands, 2000 gives "2.0k"
    // and 400 gives "0.4k".
    return withOneDecimal(amount, unitValue(unit)) + unitSuffix(unit);
}

}  // namespace parvanta
