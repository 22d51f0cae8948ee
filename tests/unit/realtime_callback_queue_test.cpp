#include "platform/realtime_callback_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace parvanta {
namespace {

// Writes "name:code" for each event it hears into a shared log, and may act
// on the queue when it hears one.
class Listener : public RealtimeCallbacks {
public:
    Listener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void onEvent(const RealtimeEvent& event) override {
        log_.push_back(name_ + ":" + std::to_string(event.code));
        if (onHear) onHear(event.code);
    }
    std::function<void(int)> onHear;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

RealtimeCallbackQueue::Callback event(std::uint8_t code) {
    return [code](RealtimeCallbacks& t) { t.onEvent(RealtimeEvent{code, {}, 0, {}}); };
}

struct QueueTest : ::testing::Test {
    std::vector<std::string> log;
    Listener a{"a", log};
    Listener b{"b", log};
    Listener c{"c", log};
    RealtimeCallbackQueue queue;
};

TEST_F(QueueTest, DeliversEachCallbackToEveryTargetInOrderOnceDelivered) {
    queue.addTarget(&a);
    queue.addTarget(&b);
    queue.addTarget(&a);  // registered once
    queue.post(event(1));
    queue.post(event(2));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(queue.empty());
    queue.deliver();
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}));
    EXPECT_TRUE(queue.empty());
    queue.removeTarget(&a);
    queue.post(event(3));
    queue.deliver();
    EXPECT_EQ(log.back(), "b:3");
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(QueueTest, TargetsChangedDuringDeliveryAndCallbacksQueuedByOne) {
    queue.addTarget(&a);
    queue.addTarget(&b);
    queue.addTarget(&c);
    // a, on hearing 1, removes b (who then misses the rest of that round
    // and callback 2), adds c again (no effect) and queues 9, which waits
    // for the next deliver().
    a.onHear = [&](int code) {
        if (code != 1) return;
        queue.removeTarget(&b);
        queue.addTarget(&c);
        queue.post(event(9));
    };
    // c removes itself on hearing 2 and is not called again.
    c.onHear = [&](int code) {
        if (code == 2) queue.removeTarget(&c);
    };
    queue.post(event(1));
    queue.post(event(2));
    queue.deliver();
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1", "a:2", "c:2"}));
    EXPECT_FALSE(queue.empty());
    log.clear();
    // One added during a round hears from the next callback on.
    b.onHear = nullptr;
    a.onHear = [&](int code) {
        if (code == 9) queue.addTarget(&b);
    };
    queue.post(event(10));
    queue.deliver();
    EXPECT_EQ(log, (std::vector<std::string>{"a:9", "a:10", "b:10"}));
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace parvanta
