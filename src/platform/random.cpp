/*
 * Draws everything from one stream of 64-bit words: range(), rangeInclusive() and unit() each
 * reduce the output of nextU64(), so the order of calls is part of what a seed reproduces.
 * reseed() spreads a seed over the four state words.
 */
#include "platform/random.h"

#include <chrono>
#include <exception>
#include <random>
#include <string>

#include "platform/log.h"

namespace parvanta {
namespace {

// Advances x through the reference, so that successive calls give different words.
std::uint64_t splitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

RandomSource::RandomSource(std::uint64_t seed) { reseed(seed); }

void RandomSource::reseed(std::uint64_t seed) {
    // Four different words result even from seed 0, which avoids the all-zero state that xoshiro
    // can never leave.
    for (auto& word : state_) word = splitMix64(seed);
}

// xoshiro256**: small, fast and well distributed.
std::uint64_t RandomSource::nextU64() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int RandomSource::range(int low, int highExclusive) {
    if (highExclusive <= low) return low;
    // Widened first, since the difference of two ints can overflow an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(highExclusive) - low);
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // The limit is a multiple of span. For a span of 6 the remainder is 3, so the top four values
    // are redrawn.
    std::uint64_t draw = nextU64();
    while (draw >= limit) draw = nextU64();
    return static_cast<int>(low + static_cast<std::int64_t>(draw % span));
}

float RandomSource::rangeInclusive(float low, float high) {
    // The top 53 bits fit a double exactly. Dividing by 2^53 - 1 lets t reach 1, whereas unit()
    // divides by 2^53 and stays below it.
    const double t = static_cast<double>(nextU64() >> 11) / static_cast<double>((1ULL << 53) - 1);
    return static_cast<float>(low + (high - low) * t);
}

std::uint64_t systemEntropySeed() {
    try {
        std::random_device entropy;
        std::uint64_t seed = entropy();
        seed = (seed << 32) ^ entropy();
        return seed;
    } catch (const std::exception& e) {
        logWarning(std::string("No system entropy (") + e.what() + "); the random source is seeded from the clock");
        static int anchor = 0;
        std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            reinterpret_cast<std::uintptr_t>(&anchor);
        return splitMix64(mix);
    }
}

double RandomSource::unit() { return static_cast<double>(nextU64() >> 11) / static_cast<double>(1ULL << 53); }

}  // namespace parvanta
