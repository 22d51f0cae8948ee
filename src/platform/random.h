// The device's random source. Seedable, and the same sequence on every
// platform for a given seed (the standard distributions are not: their
// algorithms are left to each library), so a test or a replay reproduces a
// match exactly on native and WebAssembly builds alike.
#pragma once

#include <cstdint>

namespace parvanta {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0x5eed);

    void reseed(std::uint64_t seed);
    std::uint64_t nextU64();

    // An integer in [low, highExclusive); low when the range is empty.
    int range(int low, int highExclusive);
    // A float in [low, high], both ends included.
    float rangeInclusive(float low, float high);
    // A double in [0, 1).
    double unit();

private:
    std::uint64_t state_[4];
};

}  // namespace parvanta
