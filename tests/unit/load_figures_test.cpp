// parvanta: native-only (the load generator is a native tool)
// The load generator's figures travel from each load process to the one
// that started it and are added up there: what arrives must be what was
// measured, and a merged percentile must be that of every delivery.
#include "../../tools/load/load_figures.h"

#include <gtest/gtest.h>

namespace parvanta::load {
namespace {

TEST(LoadFigures, MergedPercentilesAreThoseOfEveryDeliveryNotAnAverage) {
    // Two processes: one with a quiet tail, one whose 3 % of deliveries are slow.
    LatencyHistogram quiet, slowTail, everything;
    for (int i = 0; i < 100; ++i) quiet.add(200), everything.add(200);
    for (int i = 0; i < 97; ++i) slowTail.add(200), everything.add(200);
    for (int i = 0; i < 3; ++i) slowTail.add(9000), everything.add(9000);

    LatencyHistogram merged = quiet;
    merged.merge(slowTail);
    EXPECT_EQ(merged.count(), 200);
    for (const double q : {0.5, 0.98, 0.99, 0.999}) EXPECT_EQ(merged.percentileMs(q), everything.percentileMs(q)) << q;
    // 1.5 % of all deliveries took 9 ms: that is the p99, not the 4.6 ms mean of the two p99s.
    EXPECT_NEAR(merged.percentileMs(0.99), 9.0, 9.0 * 0.004);
    EXPECT_EQ(merged.percentileMs(0.98), 0.2);
}

TEST(LoadFigures, PercentilesKeepMicrosecondsThenStayWithinHalfAPercent) {
    for (const long long micros : {0LL, 1LL, 999LL, 2047LL, 2048LL, 5000LL, 123456LL, 10'000'000LL}) {
        LatencyHistogram one;
        one.add(micros);
        const double ms = static_cast<double>(micros) / 1000.0;
        if (micros < 2048) EXPECT_EQ(one.percentileMs(0.99), ms) << micros;
        else EXPECT_NEAR(one.percentileMs(0.99), ms, ms * 0.004) << micros;
    }
}

TEST(LoadFigures, CrossThePipeUnchangedAndRefuseForeignLines) {
    LoadFigures process;
    process.window(0, 1'000'000);
    process.ready();
    process.ready();
    process.sent(10);
    process.sent(2'000'000);  // outside the window: not counted
    process.received(10, 450);
    process.received(10, 30'010);
    process.failed("client 3/1: connect: Connection refused");
    process.failed("a second one");

    LoadFigures arrived;
    ASSERT_TRUE(arrived.decode(process.encode()));
    EXPECT_EQ(arrived.readyCount(), 2);
    EXPECT_EQ(arrived.sentCount(), 1);
    EXPECT_EQ(arrived.deliveredCount(), 2);
    EXPECT_EQ(arrived.latencies().percentileMs(0.5), 0.44);
    EXPECT_EQ(arrived.failures(), 2);
    EXPECT_EQ(arrived.firstFailure(), "client 3/1: connect: Connection refused");

    for (const char* foreign : {"", "garbage", "1 2 3", "1 2 3 5:x why", "1 2 3 5:-4 why", "x 2 3 - why",
                                "1 2 3 99999999:1 why"}) {
        LoadFigures untouched = arrived;
        EXPECT_FALSE(untouched.decode(foreign)) << foreign;
        EXPECT_EQ(untouched.encode(), arrived.encode()) << foreign;
    }
}

}  // namespace
}  // namespace parvanta::load
