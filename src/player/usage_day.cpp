/*
 * Turns Unix seconds into a UTC day written as text, and checks the texts of days and event names.
 * usageDayNow and usageDayFromNow take the time from nowUtcTicks, so an installed TicksClock moves
 * them too. The calendar is worked out with integers alone, so no time zone setting affects it.
 */
#include "player/usage_day.h"

#include <cstdio>

#include "player/ticks.h"

namespace parvanta {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::size_t kMaxNameLength = 40;

struct CivilDay {
    std::int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 to the proleptic Gregorian calendar, in eras of
// 400 years (146097 days) so that it holds for any day, before 1970 too.
CivilDay civilFromDays(std::int64_t days) {
    // Counts from 1 March of year 0 instead, which puts the leap day at the end of a year.
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    // Takes the leap days out before dividing. For 1970-01-01, era is 4 and dayOfEra 135080, so
    // this is (135080 - 92 + 3 - 0) / 365 = 369, and dayOfYear is 306.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 306 gives month 10 and day 1, which is 1 January; January and February belong to the
    // next civil year, hence 369 + 1600 + 1 = 1970.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // March = 0
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// month must be 1..12, as it indexes the table; isUsageDay tests that first.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

std::string usageDayOfUnixSeconds(std::int64_t unixSeconds) {
    std::int64_t days = unixSeconds / kSecondsPerDay;
    // Division rounds toward zero, so second -1 gives day 0 and needs this step to reach day -1,
    // 1969-12-31.
    if (unixSeconds % kSecondsPerDay < 0) --days;
    const CivilDay civil = civilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(civil.year), civil.month, civil.day);
    return text;
}

std::string usageDayNow() { return usageDayFromNow(0); }

std::string usageDayFromNow(int days) {
    return usageDayOfUnixSeconds(unixSecondsFromUtcTicks(nowUtcTicks()) + days * kSecondsPerDay);
}

bool isUsageDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i])) return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isUsageName(std::string_view text) {
    if (text.empty() || text.size() > kMaxNameLength) return false;
    for (char c : text)
        if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    return true;
}

}  // namespace parvanta
