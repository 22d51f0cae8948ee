// parvanta: native-only (the load generator is a native tool)
// The flooders of parvanta-load must throw at the server what each kind is
// named for, or a quiet figure beside a "flood" proves nothing: the frames
// are read here with the server's own decoder. Their counts travel between
// processes as text and must arrive as they were counted.
#include "../../tools/load/flood_frames.h"
#include "../../tools/load/flood_tally.h"

#include <gtest/gtest.h>

#include <set>

namespace parvanta::load {
namespace {

TEST(FloodFrames, UnknownKeysFillTheFrameWithDistinctKeysThatTheDecoderRefuses) {
    std::set<std::string> frames, reasons;
    for (long long sequence = 0; sequence < 4; ++sequence) {
        const std::string frame = unknownKeysFrame(7, sequence);
        EXPECT_LE(frame.size(), wire::kMaxFrameBytes);
        EXPECT_GT(frame.size(), wire::kMaxFrameBytes - 32);  // the size limit alone would not refuse it
        EXPECT_GT(std::count(frame.begin(), frame.end(), ':'), 1000);
        std::string why;
        EXPECT_FALSE(wire::decodeClient(frame, &why)) << "a frame of " << frame.size() << " bytes was taken";
        reasons.insert(why.substr(0, why.find(" at byte")));
        frames.insert(frame);
    }
    EXPECT_EQ(frames.size(), 4u) << "each frame brings keys of its own";
    // Flat, the members of one object are too many; nested under objects
    // that each stay under that bound, the keys of the whole frame are.
    EXPECT_EQ(reasons.size(), 2u) << *reasons.begin();
}

TEST(FloodFrames, ArrayItemsFillTheFrameAndTheDecoderRefusesThemByTheirCount) {
    std::set<std::string> reasons;
    for (long long sequence = 0; sequence < 2; ++sequence) {
        const std::string frame = floodFrame(FloodKind::Arrays, 0, sequence);
        EXPECT_LE(frame.size(), wire::kMaxFrameBytes);
        EXPECT_GT(frame.size(), wire::kMaxFrameBytes - 16);
        std::string why;
        EXPECT_FALSE(wire::decodeClient(frame, &why)) << "a frame of " << frame.size() << " bytes was taken";
        reasons.insert(why.substr(0, why.find(" at byte")));
    }
    // Flat, one array holds too many; nested, all arrays together do.
    EXPECT_EQ(reasons, (std::set<std::string>{"not JSON: array has more than 40 items", "not JSON: more than 96 array items"}));
}

TEST(FloodFrames, BigFramesStraddleTheLimitAndPassTheDecoderWhereTheyFit) {
    std::set<std::size_t> sizes;
    for (long long sequence = 0; sequence < 8; ++sequence) {
        const std::string frame = floodFrame(FloodKind::BigFrames, 0, sequence);
        sizes.insert(frame.size());
        if (frame.size() <= wire::kMaxFrameBytes) {
            EXPECT_TRUE(wire::decodeClient(frame)) << frame.size() << " bytes: only its size may refuse it";
        }
    }
    const std::size_t limit = wire::kMaxFrameBytes;
    EXPECT_EQ(sizes, (std::set<std::size_t>{limit - 1, limit, limit + 1, 4 * limit + 1}));
}

TEST(FloodFrames, EachKindSendsTheRequestItIsNamedFor) {
    EXPECT_EQ(floodFrame(FloodKind::Silent, 0, 0), "");
    const auto joins = wire::decodeClient(floodFrame(FloodKind::RandomJoins, 0, 0));
    ASSERT_TRUE(joins);
    EXPECT_TRUE(std::holds_alternative<wire::JoinRandom>(*joins));

    // Rooms: create with the longest lifetimes, leave, create another.
    std::set<std::string> names;
    for (long long sequence = 0; sequence < 4; ++sequence) {
        const auto message = wire::decodeClient(floodFrame(FloodKind::Rooms, 3, sequence));
        ASSERT_TRUE(message) << sequence;
        if (sequence % 2 == 1) {
            EXPECT_TRUE(std::holds_alternative<wire::LeaveRoom>(*message)) << sequence;
            continue;
        }
        const auto* create = std::get_if<wire::CreateRoom>(&*message);
        ASSERT_TRUE(create) << sequence;
        EXPECT_EQ(create->options.playerTtlMs, kLongestTtlMs);
        EXPECT_EQ(create->options.emptyRoomTtlMs, kLongestTtlMs);
        names.insert(create->name);
    }
    EXPECT_EQ(names.size(), 2u);

    // Bad names reach the server as names: every hostile one in a request
    // that decodes, so the refusal is the name's, not the frame's.
    std::set<std::string> sent;
    for (long long sequence = 0; sequence < 40; ++sequence) {
        const auto message = wire::decodeClient(floodFrame(FloodKind::BadNames, 0, sequence));
        if (sequence % 10 == 9) {
            EXPECT_FALSE(message) << "the frame that is not UTF-8";
            continue;
        }
        ASSERT_TRUE(message) << sequence;
        if (const auto* create = std::get_if<wire::CreateRoom>(&*message)) sent.insert(create->name);
        if (const auto* set = std::get_if<wire::SetPlayer>(&*message)) sent.insert(set->nickName.value_or(""));
    }
    for (const std::string& name : sent)
        EXPECT_NE(std::find(hostileNames().begin(), hostileNames().end(), name), hostileNames().end()) << name;
    EXPECT_GE(sent.size(), 8u);

    const auto hello = wire::decodeClient(floodHello(FloodKind::BadNames, 0));
    ASSERT_TRUE(hello);
    EXPECT_EQ(std::get<wire::Hello>(*hello).nickName, hostileNames().front());
}

TEST(FloodFrames, PaddedPingsAreExactlyTheirSize) {
    for (const std::size_t bytes : {std::size_t{40}, std::size_t{1000}, wire::kMaxFrameBytes})
        EXPECT_EQ(paddedPing(bytes).size(), bytes);
}

TEST(FloodTally, CrossesThePipeUnchangedAndRefusesForeignText) {
    FloodTally counted;
    counted.add("frames_sent", 250);
    counted.add("opfailed_rate_limited", 3);
    counted.add("closed_1008");
    FloodTally arrived;
    ASSERT_TRUE(arrived.decodeAndAdd(counted.encode()));
    ASSERT_TRUE(arrived.decodeAndAdd(counted.encode()));
    EXPECT_EQ(arrived.count("frames_sent"), 500);
    EXPECT_EQ(arrived.count("closed_1008"), 2);
    EXPECT_EQ(arrived.count("never_counted"), 0);

    for (const char* foreign : {"x", "=3", "a=", "a=-1", "a=1x", "A=1", "a b=1", "a=1  b=2", "a\n=1"}) {
        FloodTally untouched = arrived;
        EXPECT_FALSE(untouched.decodeAndAdd(foreign)) << foreign;
        EXPECT_EQ(untouched.encode(), arrived.encode()) << foreign;
    }
    EXPECT_TRUE(FloodTally{}.decodeAndAdd("")) << "a flood that counted nothing";
}

}  // namespace
}  // namespace parvanta::load
