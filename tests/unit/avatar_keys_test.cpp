// Which avatar keys the pro avatar pack unlocks, and the keys the profile's
// buttons carry.
#include "player/avatar_keys.h"

#include <gtest/gtest.h>

namespace parvanta {
namespace {

TEST(AvatarKeys, EveryKeyButABasicOneTakesThePack) {
    const std::pair<const char*, bool> cases[] = {
        {"bs0", false}, {"bs4", false}, {"bs12", false}, {"0", true}, {"15", true},
        {"fb", true},   {"", true},     {"-1", true},    {"xbs1", false},
    };
    for (const auto& [key, needsPack] : cases) EXPECT_EQ(keyNeedsProAvatarPack(key), needsPack) << key;
    EXPECT_EQ(basicAvatarKey(3), "bs3");
    EXPECT_EQ(proAvatarKey(12), "12");
}

}  // namespace
}  // namespace parvanta
