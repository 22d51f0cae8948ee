/*
 * Gives the current moment as local or UTC ticks and turns UTC ticks back into Unix seconds. Each
 * reading function asks installedClock first and uses the system clock when that returns null. The
 * system readings of nowTicks and nowUtcTicks meet in ticksFromUnixTime and differ in the offset
 * they pass.
 */
#include "player/ticks.h"

#include <chrono>
#include <ctime>

#include "platform/device.h"

namespace parvanta {
namespace {

constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

std::int64_t systemHundredNs() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(sinceEpoch)
        .count();
}

// Asks for the offset in force at that moment, so daylight saving time is counted; a time
// localtime_r cannot convert gets 0.
std::int64_t systemOffsetSeconds(std::int64_t unixSeconds) {
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    return localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
}

// A clock whose now is unset counts as none, so callers may call now untested, but not
// utcOffsetSeconds.
const TicksClock* installedClock() {
    if (Device* device = Device::currentOrNull())
        if (const TicksClock* clock = device->find<TicksClock>(); clock && clock->now) return clock;
    return nullptr;
}

}  // namespace

std::int64_t ticksFromUnixTime(std::int64_t seconds, std::int64_t hundredNanoseconds, std::int64_t utcOffsetSeconds) {
    return kUnixEpochTicks + (seconds + utcOffsetSeconds) * kTicksPerSecond + hundredNanoseconds;
}

std::int64_t unixSecondsFromUtcTicks(std::int64_t utcTicks) {
    const std::int64_t since = utcTicks - kUnixEpochTicks;
    // Rounds down, where plain division rounds toward zero: one tick before 1970 gives -((1 +
    // 9999999) / 10000000) = -1.
    return since >= 0 ? since / kTicksPerSecond : -((-since + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::int64_t nowTicks() {
    if (const TicksClock* clock = installedClock()) return clock->now();
    const std::int64_t hundredNs = systemHundredNs();
    const std::int64_t seconds = hundredNs / kTicksPerSecond;
    return ticksFromUnixTime(seconds, hundredNs % kTicksPerSecond, systemOffsetSeconds(seconds));
}

std::int64_t localUtcOffsetSeconds() {
    if (const TicksClock* clock = installedClock()) return clock->utcOffsetSeconds ? clock->utcOffsetSeconds() : 0;
    return systemOffsetSeconds(systemHundredNs() / kTicksPerSecond);
}

std::int64_t nowUtcTicks() {
    if (const TicksClock* clock = installedClock())
        return clock->now() - (clock->utcOffsetSeconds ? clock->utcOffsetSeconds() : 0) * kTicksPerSecond;
    const std::int64_t hundredNs = systemHundredNs();
    return ticksFromUnixTime(hundredNs / kTicksPerSecond, hundredNs % kTicksPerSecond, 0);
}

}  // namespace parvanta
