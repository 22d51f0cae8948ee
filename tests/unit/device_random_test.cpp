// The device's random source: real devices each draw their own sequence,
// a fixed seed replays one exactly.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/device.h"

namespace parvanta {
namespace {

DeviceOptions options(const char* name, std::optional<std::uint64_t> seed = std::nullopt) {
    DeviceOptions options;
    options.name = name;
    options.seed = seed;
    return options;
}

std::vector<std::uint64_t> draws(Device& device) {
    std::vector<std::uint64_t> values;
    for (int i = 0; i < 4; ++i) values.push_back(device.random().nextU64());
    return values;
}

TEST(DeviceRandom, DevicesWithoutAFixedSeedDrawSequencesOfTheirOwn) {
    // Seeded alike, every phone would draw the same guest names, room codes
    // and dice. Four 64-bit values agree by chance with odds of 2^-256.
    Device first{options("first")};
    Device second{options("second")};
    EXPECT_NE(draws(first), draws(second));
}

TEST(DeviceRandom, AFixedSeedReplaysTheSameSequence) {
    for (const std::uint64_t seed : {1ULL, 7ULL, 0x9e3779b97f4a7c15ULL}) {
        SCOPED_TRACE(seed);
        Device first{options("first", seed)};
        Device second{options("second", seed)};
        RandomSource plain(seed);
        const std::vector<std::uint64_t> expected{plain.nextU64(), plain.nextU64(), plain.nextU64(), plain.nextU64()};
        EXPECT_EQ(draws(first), expected);
        EXPECT_EQ(draws(second), expected);
    }
}

}  // namespace
}  // namespace parvanta
