// Time as the record stores it: .NET ticks of the device's local time, that
// is 100 ns units counted from midnight of 1 January of year 1, local time.
#pragma once

#include <cstdint>
#include <functional>

namespace parvanta {

// Replaces the wall clock of the device it is installed on
// (device.install(std::make_shared<TicksClock>(...))), so tests and replays
// see a fixed or scripted time.
struct TicksClock {
    std::function<std::int64_t()> now;
};

// The current local time in ticks: the current device's TicksClock when it
// has one, the system clock and time zone otherwise.
std::int64_t nowTicks();

// Ticks for a moment given as Unix time (seconds plus 100 ns units) and the
// local offset from UTC in seconds.
std::int64_t ticksFromUnixTime(std::int64_t seconds, std::int64_t hundredNanoseconds, std::int64_t utcOffsetSeconds);

}  // namespace parvanta
