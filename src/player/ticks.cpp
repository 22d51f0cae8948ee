#include "player/ticks.h"

#include <chrono>
#include <ctime>

#include "platform/device.h"

namespace parvanta {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

std::int64_t systemTicks() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto hundredNs = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(sinceEpoch).count();
    const std::time_t seconds = static_cast<std::time_t>(hundredNs / kTicksPerSecond);
    std::tm local{};
    std::int64_t offset = 0;
    if (localtime_r(&seconds, &local)) offset = local.tm_gmtoff;
    return ticksFromUnixTime(hundredNs / kTicksPerSecond, hundredNs % kTicksPerSecond, offset);
}

}  // namespace

std::int64_t ticksFromUnixTime(std::int64_t seconds, std::int64_t hundredNanoseconds, std::int64_t utcOffsetSeconds) {
    return kUnixEpochTicks + (seconds + utcOffsetSeconds) * kTicksPerSecond + hundredNanoseconds;
}

std::int64_t nowTicks() {
    if (Device* device = Device::currentOrNull())
        if (const TicksClock* clock = device->find<TicksClock>(); clock && clock->now) return clock->now();
    return systemTicks();
}

}  // namespace parvanta
