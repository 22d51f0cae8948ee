#include "player/bounded_sum.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/log.h"

namespace parvanta {

int boundedSum(int value, long long change, std::string_view what) {
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    // Changes here are prizes and fees far inside the 64-bit range; clamp the
    // change first so that even a hostile one cannot overflow the sum.
    if (change > kMax - kMin) change = kMax - kMin;
    if (change < kMin - kMax) change = kMin - kMax;
    const long long sum = static_cast<long long>(value) + change;
    if (sum >= kMin && sum <= kMax) return static_cast<int>(sum);
    logWarning(std::string(what) + " would leave the 32-bit range; it is held at the limit");
    return static_cast<int>(sum > kMax ? kMax : kMin);
}

}  // namespace parvanta
