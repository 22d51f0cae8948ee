// The connection while the app is paused: pings every few seconds of real
// time, and the connection given up once the keep-alive has run out, whether
// a timer, the frames or only the resume notice it.
#include <chrono>
#include <functional>

#include "network/client_test_support.h"

namespace parvanta {
namespace {

using namespace std::chrono_literals;
using testing::deviceNamed;
using testing::FrameTest;
using testing::ReplayTransport;

// ---------------------------------------------------------------- keep-alive

class KeepAliveTest : public FrameTest {
protected:
    KeepAliveTest() {
        client.setClock([this] { return now; });
        client.setKeepAliveInBackground(300);
    }
    void after(std::chrono::milliseconds dt) { now += dt; }

    NetworkRealtimeClient::Clock::time_point now{};
};

TEST_F(KeepAliveTest, PausedAppPingsEveryFewSecondsUntilTheKeepAliveRunsOut) {
    inRoom();
    client.setPaused(true);
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 1) << "a ping as the app goes away";
    // A host that still services a paused client (the simulator) needs no timer.
    for (int second = 1; second <= 10; ++second) {
        after(1000ms);
        service();
    }
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 6);
    EXPECT_EQ(pipe->closes, 0);

    after(std::chrono::seconds(290));
    service();
    EXPECT_EQ(pipe->closes, 1) << "300 s away: given up";
    pipe->closed("closed by the client");
    client.setPaused(false);
    service();
    EXPECT_EQ(log.joined(), "disconnected:Timeout");
}

TEST_F(KeepAliveTest, AResumeAfterTheKeepAliveGivesTheConnectionUp) {
    struct Case {
        std::chrono::seconds away;
        bool lost;
    };
    for (const Case c : {Case{299s, false}, Case{301s, true}}) {
        SCOPED_TRACE(c.away.count());
        atMaster();
        client.setPaused(true);
        after(c.away);  // frozen: neither a timer nor frames ran
        client.setPaused(false);
        EXPECT_EQ(pipe->closes, c.lost ? 1 : 0);
        pipe->closed("closed by the client");
        service();
        EXPECT_EQ(log.joined(), c.lost ? "disconnected:Timeout" : "disconnected:ServerDisconnect");
        log.clear();
        pipe->closes = 0;
    }
}

// A timer that the test ticks by hand, standing for the network thread's.
class ManualTimer : public KeepAliveTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()> t) override { tick = std::move(t); }
    void stop() override { tick = nullptr; }
    std::function<void()> tick;
};

TEST(KeepAliveTimerTest, TheTimerRunsOnlyWhilePausedAndNotAtAll) {
    Device device{deviceNamed("timer")};
    Device::Scope scope(device);
    auto pipe = std::make_shared<ReplayTransport>();
    auto timer = std::make_shared<ManualTimer>();
    NetworkRealtimeClient client(pipe, "ws://test/", timer);
    NetworkRealtimeClient::Clock::time_point now{};
    client.setClock([&] { return now; });

    client.setKeepAliveInBackground(0);  // no keep-alive: nothing to time
    client.setPaused(true);
    EXPECT_FALSE(timer->tick);
    client.setPaused(false);

    client.setKeepAliveInBackground(30);
    client.connectUsingSettings();
    pipe->opened();
    pipe->says(wire::Welcome{});
    client.service();
    client.setPaused(true);
    ASSERT_TRUE(timer->tick);
    now += 2s;
    timer->tick();
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 2);
    now += 30s;
    timer->tick();
    EXPECT_EQ(pipe->closes, 1);
    client.setPaused(false);
    EXPECT_FALSE(timer->tick) << "stopped on resume";
}


}  // namespace
}  // namespace parvanta
