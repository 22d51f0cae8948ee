/*
 * Checks a batch of usage counts and returns the text of the first problem it meets, or nothing.
 * For each event it tests the name, then has the day parsed, then compares that day with a window
 * around `today`, which the caller passes in.
 */
#include "social_usage_rules.h"

#include <algorithm>

namespace parvanta::server {

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty text gives 0 and overflow is not checked, so callers must pass short, non-empty pieces;
// usageDayOf passes 4 characters at most.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::chrono::sys_days> usageDayOf(std::string_view text) {
    // The length comes first, so that the two dash positions can be read.
    if (text.size() != wire::kUsageDayLength || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // "2023-02-30" has the right form but stops here; sys_days would turn it into 2 March.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date);
}

std::chrono::sys_days utcToday() { return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()); }

std::optional<std::string> usageBatchProblem(const wire::ReportUsage& batch, std::chrono::sys_days today) {
    for (const wire::UsageCount& event : batch.events) {
        if (event.name.empty() || event.name.size() > kMaxUsageNameLength ||
            !std::all_of(event.name.begin(), event.name.end(), isNameCharacter))
            return "event name \"" + event.name + "\" is not 1 to 40 letters, digits or '_'";
        const auto day = usageDayOf(event.day);
        if (!day) return "day \"" + event.day + "\" is not a date written YYYY-MM-DD";
        // Both ends are allowed: with today 2024-03-31, days from 2024-03-01 to 2024-04-01 pass.
        if (*day < today - std::chrono::days(kUsageDaysKept) || *day > today + std::chrono::days(1))
            return "day " + event.day + " is more than 30 days ago or after tomorrow (UTC)";
    }
    return std::nullopt;
}

}  // namespace parvanta::server
