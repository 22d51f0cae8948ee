#include "wire/number_text.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace parvanta {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The C library reads and writes fractions with the current locale's decimal
// point, which may be "," (or longer) once anything has called setlocale.
// These two translate between it and the "." the game's texts always use.
std::string_view localeDecimalPoint() {
    const char* point = std::localeconv()->decimal_point;
    return (point && *point) ? std::string_view(point) : std::string_view(".");
}

std::string toLocalePoint(std::string_view text) {
    const std::string_view point = localeDecimalPoint();
    std::string out;
    out.reserve(text.size() + point.size());
    for (char c : text) {
        if (c == '.') out.append(point);
        else out.push_back(c);
    }
    return out;
}

void fromLocalePoint(std::string& text) {
    const std::string_view point = localeDecimalPoint();
    if (point == ".") return;
    const size_t at = text.find(point);
    if (at != std::string::npos) text.replace(at, point.size(), ".");
}

template <typename... Args>
std::string printfText(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return std::string();
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<size_t>(length));
    fromLocalePoint(out);
    return out;
}

// Accepts sign, digits, optional "." and fraction, optional exponent; true
// only when the whole text is such a number with at least one mantissa digit.
bool isDecimalSyntax(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<long long> parseInt64(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL : static_cast<unsigned long long>(LLONG_MAX);
    unsigned long long magnitude = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // -(LLONG_MAX + 1) without overflowing a signed value on the way.
        return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

std::optional<int> parseInt(std::string_view text) {
    const std::optional<long long> value = parseInt64(text);
    if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<int> parseDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trimBlanks(text);
    if (!isDecimalSyntax(text)) return std::nullopt;
    const std::string local = toLocalePoint(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(local.c_str(), &end);
    if (end != local.c_str() + local.size()) return std::nullopt;
    // Underflow gives 0 or a subnormal, which is the nearest value; overflow
    // has no honest answer.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string formatInt(long long value) { return std::to_string(value); }

std::string formatDecimal(double value, int maxDecimals) {
    if (!std::isfinite(value)) return formatGeneral(value);
    if (maxDecimals < 0) maxDecimals = 0;
    if (maxDecimals > 40) maxDecimals = 40;
    std::string text = printfText("%.*f", maxDecimals, value);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

std::string formatGeneral(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";  // also -0
    // %G already drops trailing zeros and picks exponent form exactly when
    // the decimal exponent is below -4 or at least the precision (7).
    return printfText("%.7G", value);
}

}  // namespace parvanta
