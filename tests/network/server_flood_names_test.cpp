// The bad-names flood of parvanta-load is a measure of the server's name
// checks only while every name it sends is one they refuse.
#include <gtest/gtest.h>

#include "../../tools/load/flood_frames.h"
#include "wire/nick_rules.h"

namespace parvanta::wire {
namespace {

TEST(FloodNames, EveryHostileNameIsRefusedAsANick) {
    for (const std::string& name : load::hostileNames()) EXPECT_TRUE(nickProblem(name)) << name;
}

}  // namespace
}  // namespace parvanta::wire
