// What the server's log writes for values a client chose, and how it keeps a
// flood of one event from burying the rest.
#include <gtest/gtest.h>

#include "log.h"

namespace parvanta::server {
namespace {

using namespace std::chrono_literals;

struct Escape {
    std::string value;
    std::string written;
};

TEST(LogValues, EveryValueIsOneLineOfPrintableText) {
    const Escape cases[] = {
        {"HALL", "HALL"},
        {"", "\"\""},
        {"Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"two words", "\"two words\""},
        {"a=b", "\"a=b\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {std::string("HA\0LL", 5), "\"HA\\x00LL\""},
        {"\x1B[31mred", "\"\\x1B[31mred\""},
        {"one\ntwo\r\t", "\"one\\ntwo\\r\\t\""},
        {"del\x7F", "\"del\\x7F\""},
        {"c1\xC2\x9B", "\"c1\\u009B\""},
        {"\xE2\x80\xAE" "LLAH", "\"\\u202ELLAH\""},
        {"_\xE2\x80\x8B" "BOT", "\"_\\u200BBOT\""},
        {"sep\xE2\x80\xA8", "\"sep\\u2028\""},
        {"bad\xFF\xC0", "\"bad\\xFF\\xC0\""},
    };
    for (const Escape& c : cases) {
        const std::string written = escapeLogValue(c.value);
        EXPECT_EQ(written, c.written);
        for (const char ch : written) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << written;
    }
}

TEST(LogRateLimits, AFloodOfOneKindIsCutAndCountedOnce) {
    LogRateLimit limit(3);
    const LogRateLimit::Clock::time_point t0{};
    int written = 0;
    for (int i = 0; i < 10; ++i) written += limit.admit("accept_failed", t0 + std::chrono::milliseconds(i)).write;
    EXPECT_EQ(written, 3);
    // Another kind has its own allowance.
    EXPECT_TRUE(limit.admit("joined", t0 + 10ms).write);

    // The next second reports the dropped lines with its first line, once.
    const auto next = limit.admit("accept_failed", t0 + 1s);
    EXPECT_TRUE(next.write);
    EXPECT_EQ(next.suppressedBefore, 7);
    EXPECT_EQ(limit.admit("accept_failed", t0 + 1s + 1ms).suppressedBefore, 0);
    EXPECT_TRUE(limit.overdue(t0 + 3s).empty());
}

TEST(LogRateLimits, ACountIsReportedWhenTheFloodStopsAndOtherLinesGoOn) {
    LogRateLimit limit(1);
    const LogRateLimit::Clock::time_point t0{};
    limit.admit("frame_refused", t0);
    limit.admit("frame_refused", t0 + 1ms);
    limit.admit("frame_refused", t0 + 2ms);
    EXPECT_TRUE(limit.overdue(t0 + 500ms).empty());  // its second is not over
    const auto due = limit.overdue(t0 + 1s);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].first, "frame_refused");
    EXPECT_EQ(due[0].second, 2);
    EXPECT_TRUE(limit.overdue(t0 + 2s).empty());
    EXPECT_EQ(limit.admit("frame_refused", t0 + 2s).suppressedBefore, 0);
}

}  // namespace
}  // namespace parvanta::server
