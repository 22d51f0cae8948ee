// Time as the record stores it: .NET ticks of the device's local time, that
// is 100 ns units counted from midnight of 1 January of year 1, local time.
// Ticks of UTC count the same units from the same midnight in UTC: they do
// not jump when the device changes time zone, local ticks do.
#pragma once

#include <cstdint>
#include <functional>

namespace parvanta {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Replaces the wall clock of the device it is installed on
// (device.install(std::make_shared<TicksClock>(...))), so tests and replays
// see a fixed or scripted time. `now` gives local ticks; `utcOffsetSeconds`
// the local time's offset from UTC (unset: the clock is in UTC).
struct TicksClock {
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> utcOffsetSeconds{};
};

// The current local time in ticks: the current device's TicksClock when it
// has one, the system clock and time zone otherwise.
std::int64_t nowTicks();
// The offset of the current device's local time from UTC, in seconds.
std::int64_t localUtcOffsetSeconds();
// The current moment in ticks of UTC.
std::int64_t nowUtcTicks();

// Ticks for a moment given as Unix time (seconds plus 100 ns units) and the
// local offset from UTC in seconds.
std::int64_t ticksFromUnixTime(std::int64_t seconds, std::int64_t hundredNanoseconds, std::int64_t utcOffsetSeconds);
// The Unix time, in whole seconds, of a moment in ticks of UTC.
std::int64_t unixSecondsFromUtcTicks(std::int64_t utcTicks);

}  // namespace parvanta
