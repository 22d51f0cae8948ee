// The health signal of the room strands: a strand stuck in one room's work
// stops beating and its lag grows, while the others keep theirs small.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "log.h"
#include "room_strands.h"

namespace parvanta::server {
namespace {

using namespace std::chrono_literals;

template <class Condition>
bool within(std::chrono::milliseconds timeout, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(RoomStrands, AStuckStrandShowsAsLagUntilItMovesAgain) {
    setLogLevel(LogLevel::Warn);
    IoPool pool(2);
    RoomQuota quota;
    Metrics metrics;
    RoomStrands strands(pool, 2, RoomServiceLimits{}, quota, metrics);
    strands.startSweeps(20ms);
    std::thread runner([&pool] { pool.run(); });

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    strands.post(0, [released](RoomService&) { released.wait(); });  // a room's work that does not end
    EXPECT_TRUE(within(3s, [&] { return strands.lags()[0] >= 300ms; }));
    EXPECT_LT(strands.lags()[1], strands.lags()[0]);
    EXPECT_EQ(strands.lag(), strands.lags()[0]);

    release.set_value();
    EXPECT_TRUE(within(3s, [&] { return strands.lag() < 100ms; }));
    strands.stopSweeps();
    pool.stop();
    runner.join();
}

}  // namespace
}  // namespace parvanta::server
