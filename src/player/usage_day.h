// The day a usage event is counted under: the device's UTC day as
// YYYY-MM-DD, so that counts from devices in every time zone add up by the
// same calendar day on the server.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvanta {

// The UTC day of a moment given as Unix seconds.
std::string usageDayOfUnixSeconds(std::int64_t unixSeconds);
// The current UTC day, by the device's clock (its TicksClock when it has one).
std::string usageDayNow();
// YYYY-MM-DD naming a day that exists (month 01..12, day within the month).
bool isUsageDay(std::string_view text);
// The UTC day `days` days after the current one (before it, when negative).
std::string usageDayFromNow(int days);
// An event name as the server takes it: 1..40 letters, digits and '_'.
bool isUsageName(std::string_view text);

}  // namespace parvanta
