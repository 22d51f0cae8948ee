// The engine's contract: lifecycle order, the frame's timer rules, deferred
// destruction, scenes and tweens under jumps of virtual time.
#include <gtest/gtest.h>

#include "platform/device.h"

using namespace parvanta;

namespace {

// Null outside an EngineTest, in which case Recording notes nothing.
std::vector<std::string>* g_calls = nullptr;

// Records every handler it receives, with its name.
class Recording : public Behaviour {
public:
    explicit Recording(std::string name) : name_(std::move(name)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    // Notes the first update only, so the expected list does not depend on how many ticks a test
    // runs.
    void update(double) override {
        if (updates_++ == 0) note("update");
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* what) {
        if (g_calls) g_calls->push_back(name_ + "." + what);
    }
    std::string name_;
    int updates_ = 0;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : scope(device) { g_calls = &calls; }
    // Runs before the members are destroyed. calls is the last of them and so goes first; handlers
    // run while device is torn down must no longer write to it.
    ~EngineTest() override { g_calls = nullptr; }
    Engine& engine() { return device.engine(); }

    Device device;
    Device::Scope scope;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(EngineTest, LifecycleRunsInItsDocumentedOrder) {
    Element& parent = engine().create("parent");
    Element& child = engine().create("child", ElementKind::Node, &parent);
    child.setActive(false);
    parent.add<Recording>("p");
    child.add<Recording>("c");  // inactive: wakes when first shown
    EXPECT_EQ(calls, (std::vector<std::string>{"p.awake", "p.onEnable"}));
    child.setActive(true);
    // Two ticks, yet one update each in the list below, since Recording notes only the first.
    engine().tick(0.1);
    engine().tick(0.1);
    parent.setActive(false);
    // Already disabled by the hiding above, so destruction adds no second onDisable, and the child
    // is destroyed before its parent.
    engine().destroy(parent);
    engine().tick(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.awake", "p.onEnable", "c.awake", "c.onEnable", "p.start", "c.start",
                                               "p.update", "c.update", "p.onDisable", "c.onDisable", "c.onDestroy",
                                               "p.onDestroy"}));
    EXPECT_EQ(engine().find("child"), nullptr);
}

TEST_F(EngineTest, TimersRunInDueOrderAndCallsAddedDuringAPassWait) {
    Element& holder = engine().create("holder");
    auto& owner = holder.add<Recording>("r");
    std::vector<std::string> fired;
    // Added in the opposite order to their due times, so the result shows sorting by time and not
    // by insertion.
    owner.after(0.2, [&] { fired.push_back("late"); });
    owner.after(0.1, [&] {
        fired.push_back("early");
        // Due at once, yet it has to wait for the next tick even though the current one still has
        // time left to cover.
        owner.after(0, [&] { fired.push_back("added during the pass"); });
    });
    owner.invoke("AddBots", 0.15, [&] { fired.push_back("cancelled"); });
    owner.cancelInvoke("AddBots");
    EXPECT_FALSE(owner.isInvoking("AddBots"));
    engine().tick(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
    // A tick of no length is enough to run a call that is already due.
    engine().tick(0);
    EXPECT_EQ(fired.back(), "added during the pass");
}

TEST_F(EngineTest, TimedCallsDieWithTheirOwner) {
    Element& holder = engine().create("holder");
    auto& owner = holder.add<Recording>("r");
    bool ran = false;
    owner.after(1.0, [&] { ran = true; });
    engine().destroy(holder);
    // Carries out the destruction before the call's time comes; the next tick then passes the due
    // time of 1.0.
    engine().tick(0);
    engine().tick(2.0);
    EXPECT_FALSE(ran);
}

TEST_F(EngineTest, SceneLoadKeepsOnlyKeptObjects) {
    engine().registerScene("A", [](Engine& e) { e.create("inA"); });
    engine().registerScene("B", [](Engine& e) { e.create("inB"); });
    engine().loadScene("A");
    engine().tick(0);
    Element& kept = engine().create("kept");
    engine().dontDestroyOnLoad(kept);
    // Only requested here; the tick below applies it.
    engine().loadScene("B");
    EXPECT_NE(engine().find("inA"), nullptr) << "a load is applied at the end of the frame";
    engine().tick(0);
    EXPECT_EQ(engine().activeScene(), "B");
    EXPECT_EQ(engine().find("inA"), nullptr);
    EXPECT_NE(engine().find("inB"), nullptr);
    EXPECT_NE(engine().find("kept"), nullptr);
}

TEST_F(EngineTest, TweensEndExactlyWhereTheyShouldUnderLargeJumps) {
    Element& pawn = engine().create("pawn");
    bool done = false;
    engine().moveTo(nullptr, pawn, {0, 0}, {100, 50}, 0.25, Ease::Linear, [&] { done = true; });
    // The end of the tween counts as the next event, so a caller can jump straight to it.
    EXPECT_DOUBLE_EQ(engine().nextEventIn(), 0.25);
    engine().tick(0.1);
    // 0.1 of 0.25 seconds is 0.4 of the way, so x is 40 of 100.
    EXPECT_NEAR(pawn.position.x, 40, 1e-3);
    // Far past the end: x has to stop at 100 and not run on along the line.
    engine().tick(10);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(pawn.position.x, 100);
    EXPECT_FLOAT_EQ(pawn.position.y, 50);
    EXPECT_EQ(engine().nextEventIn(), kNever);
}

TEST_F(EngineTest, ClickNeedsAShownInteractableElement) {
    Element& button = engine().create("button", ElementKind::Button);
    int taps = 0;
    button.onClick = [&] { ++taps; };
    button.interactable = false;
    EXPECT_FALSE(button.click());
    button.interactable = true;
    button.setActive(false);
    EXPECT_FALSE(button.click());
    button.setActive(true);
    EXPECT_TRUE(button.click());
    // Only the accepted click ran the handler; the two refused ones did not.
    EXPECT_EQ(taps, 1);
}

TEST(DeviceState, EachDeviceHasItsOwn) {
    struct Counter {
        int value = 0;
    };
    Device a, b;
    a.state<Counter>().value = 3;
    // Reading b's state without setting it first yields a fresh Counter, untouched by the write to
    // a.
    EXPECT_EQ(b.state<Counter>().value, 0);
    EXPECT_EQ(&a.state<Counter>(), &a.state<Counter>());
    {
        Device::Scope scope(b);
        EXPECT_EQ(&Device::current(), &b);
    }
}

TEST(RandomSource, SameSeedSameSequenceAndRangesHold) {
    RandomSource one(7), two(7);
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is excluded, so this gives 1 to 6, as the checks below require.
        const int value = one.range(1, 7);
        ASSERT_EQ(value, two.range(1, 7));
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 6);
        const float delay = one.rangeInclusive(2.0f, 2.5f);
        // The result is dropped, but the draw keeps both generators in step; without it the next
        // integers would come from different places in the sequence.
        two.rangeInclusive(2.0f, 2.5f);
        ASSERT_GE(delay, 2.0f);
        ASSERT_LE(delay, 2.5f);
    }
}
