// The write queue of a connection that is written out as fast as it fills
// never drains; it must still hand its items back in order while it drops
// the part already read.
#include <gtest/gtest.h>

#include <memory>

#include "small_fifo.h"

namespace parvanta::server {
namespace {

TEST(SmallFifo, KeepsOrderWhileNeverDrained) {
    SmallFifo<std::unique_ptr<int>> fifo;  // move-only, as a queued write's completion is
    int next = 0, expected = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 3; ++i) fifo.push_back(std::make_unique<int>(next++));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(*fifo.front(), expected++);
            fifo.pop_front();
        }
        ASSERT_EQ(fifo.size(), static_cast<std::size_t>(next - expected));
        ASSERT_EQ(*fifo[fifo.size() - 1], next - 1);
    }
    while (!fifo.empty()) {
        ASSERT_EQ(*fifo.front(), expected++);
        fifo.pop_front();
    }
    EXPECT_EQ(expected, next);
}

}  // namespace
}  // namespace parvanta::server
