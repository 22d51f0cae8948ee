// An open room as the shared directory stores it: what one process writes
// another reads back whole, and a value it cannot read is no room at all.
#include <gtest/gtest.h>

#include "directory_candidate.h"

namespace parvanta::server {
namespace {

TEST(DirectoryCandidateTest, WhatIsWrittenIsReadBackWhole) {
    // The holder has spaces, colons and slashes in it, so a decoder that split on such characters
    // would return only part of it.
    SharedCandidate written{"eu-1 ws://10.0.0.5:8080/ws", 2, {}};
    written.properties["kind"] = std::string("classic");
    // Key and value contain the format's own separators, ';' and ':'. The explicit length 8 keeps
    // the NUL and the 'b' after it; without it the string would end at "v1;3:a".
    written.properties["odd;key:"] = std::string("v1;3:a\0b", 8);
    // The smallest int32, written as a subtraction because 2147483648 alone does not fit a 32-bit
    // int.
    written.properties["stake"] = std::int32_t{-2147483647 - 1};
    const std::optional<SharedCandidate> read = decodeCandidate(encodeCandidate(written));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->holder, written.holder);
    EXPECT_EQ(read->freeSeats, 2);
    EXPECT_EQ(read->properties, written.properties);
}

TEST(DirectoryCandidateTest, ValuesItCannotReadAreNoRoom) {
    const std::string good = encodeCandidate(SharedCandidate{"p ws://h:1/ws", -1, {{"k", std::int32_t{7}}}});
    // In order: nothing, another version, the last byte missing, one byte too many, a length of
    // 999 with five bytes behind it, an unknown type letter x where i marks a number, and a number
    // beyond int32.
    for (const std::string& bad : {std::string(), std::string("v2;") + good.substr(3), good.substr(0, good.size() - 1),
                                   good + "x", std::string("v1;999:short"), std::string("v1;1:p;-1;1;1:kx7;"),
                                   std::string("v1;1:p;-1;1;1:ki99999999999;")})
        EXPECT_FALSE(decodeCandidate(bad)) << bad;
}

TEST(DirectoryCandidateTest, FitsWhenEveryExpectedPropertyHoldsItsValue) {
    const SharedCandidate room{"p u", 1, {{"kind", std::string("classic")}, {"seats", std::int32_t{4}}}};
    // Expecting nothing rules out no room.
    EXPECT_TRUE(room.fits({}));
    EXPECT_TRUE(room.fits({{"kind", std::string("classic")}}));
    EXPECT_TRUE(room.fits({{"kind", std::string("classic")}, {"seats", std::int32_t{4}}}));
    EXPECT_FALSE(room.fits({{"kind", std::string("rush")}}));
    EXPECT_FALSE(room.fits({{"seats", std::string("4")}})) << "a number is not its text";
    // An absent property is not read as 0.
    EXPECT_FALSE(room.fits({{"missing", std::int32_t{0}}}));
}

}  // namespace
}  // namespace parvanta::server
