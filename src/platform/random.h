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

// A seed from the system's entropy: std::random_device, which natively reads
// the kernel's source and under emscripten the browser's crypto
// (getentropy). Every real device seeds its random source with one, so that
// no two draw the same guest names, room codes and dice. Should the system
// have none, the clock and an address stand in, with a log line.
std::uint64_t systemEntropySeed();

}  // namespace parvanta
