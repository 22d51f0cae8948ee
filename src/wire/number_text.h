#pragma once

// Numbers as text, the same on every device whatever its language: messages,
// the player record and room properties all carry numbers this way, so two
// devices must read and write them identically. Integers are plain decimal
// digits without grouping; fractions always use ".".

#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

// A decimal integer: optional surrounding white space, an optional leading
// "+" or "-", then one or more ASCII digits and nothing else. Out of range
// (or anything else) gives nullopt.
std::optional<int> parseInt(std::string_view text);
// Strictly 1 to 9 ASCII digits and nothing else (no sign, no blanks), as a
// count or index inside a text field: "007" is 7, "-1" and " 1" are nothing.
std::optional<int> parseDigits(std::string_view text);
std::optional<long long> parseInt64(std::string_view text);

// A decimal number with "." as the decimal separator: optional surrounding
// white space and leading sign, digits with an optional fraction (either
// side of the "." may be empty, not both), an optional exponent ("e5",
// "E-3"). No grouping, no "inf"/"nan"; a value too large for a double gives
// nullopt.
std::optional<double> parseDecimal(std::string_view text);

std::string formatInt(long long value);

// Fixed-point with at most maxDecimals digits after ".", trailing zeros and a
// trailing "." dropped: formatDecimal(2.13827100, 6) == "2.138271",
// formatDecimal(-0.0000001, 3) == "0". Rounded to nearest as printf rounds
// the binary value (an exact binary tie such as 2.5 goes to even); the text
// is only ever read back by parseDecimal, so the tie rule does not matter.
// maxDecimals is clamped to 0..40.
std::string formatDecimal(double value, int maxDecimals);

// General format with 7 significant digits, no trailing zeros, exponent form
// ("2E+07", "1.5E-05") when the decimal exponent is 7 or more or below -4:
// 750, 62.5, 2E+07. Non-finite values read "NaN", "Infinity", "-Infinity".
std::string formatGeneral(double value);

}  // namespace parvanta
