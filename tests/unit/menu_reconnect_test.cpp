// The menu's reconnection to a service that went away: attempts spaced by a
// growing, jittered wait up to 30 s; at once again when the app returns to
// the foreground or the network comes back; the menu says why the online
// buttons do not work meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "app/login_splash_scene.h"
#include "app/menu_scene.h"
#include "online/reconnect_backoff.h"
#include "ui/init_menu_script.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
namespace menu = names::menu;

TEST(ReconnectBackoff, WaitsDoubleFromOneSecondUpToThirtyWithinTheirUpperHalf) {
    // The ceiling of each wait in turn: 1, 2, 4, 8, 16, then 30 for ever.
    const std::vector<double> ceilings{1, 2, 4, 8, 16, 30, 30, 30, 30};
    for (std::uint64_t seed : {1u, 2u, 99u}) {
        ReconnectBackoff backoff(seed);
        for (double ceiling : ceilings) {
            const double wait = backoff.nextWait();
            EXPECT_GE(wait, ceiling / 2) << "seed " << seed;
            EXPECT_LE(wait, ceiling) << "seed " << seed;
        }
        EXPECT_EQ(backoff.attempts(), static_cast<int>(ceilings.size()));
        backoff.reset();
        EXPECT_LE(backoff.nextWait(), 1.0) << "reset: short again";
    }
    // Two devices dropped at the same moment do not come back in step.
    ReconnectBackoff one(1), other(2);
    EXPECT_NE(one.nextWait(), other.nextWait());
}

class MenuReconnect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(phone.reachMenu());
        phone.frame();
        phone.service->down = true;
        phone.service->drops();
    }
    // The engine times of the attempts made over `seconds`.
    std::vector<double> attemptsOver(double seconds) {
        std::vector<double> times;
        const double end = phone.engine().now() + seconds;
        int seen = phone.service->connectAttempts;
        while (phone.engine().now() < end) {
            phone.frame();
            for (; seen < phone.service->connectAttempts; ++seen) times.push_back(phone.engine().now());
        }
        return times;
    }
    std::string windowText() { return phone.find(names::kReconnectingWindow)->text; }

    OnlineAppDevice phone;
};

TEST_F(MenuReconnect, AttemptsAtADeadServiceBackOffToThirtySeconds) {
    const std::vector<double> times = attemptsOver(180);
    // At once, then after 0.5-1, 1-2, 2-4, 4-8, 8-16 s, then every 15-30 s:
    // 10 to 17 attempts in three minutes (a retry every frame made 10800).
    ASSERT_GE(times.size(), 10u);
    EXPECT_LE(times.size(), 17u);
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 0.5) << "attempt " << i;
        EXPECT_LE(gap, ReconnectBackoff::kLongestWait + 0.5) << "attempt " << i;
    }
    EXPECT_GE(times.back() - times[times.size() - 2], 14.0) << "the waits grew";

    EXPECT_TRUE(phone.shown(names::kReconnectingWindow));
    EXPECT_NE(windowText().find("cannot be reached"), std::string::npos) << windowText();
    EXPECT_NE(windowText().find("Trying again in"), std::string::npos) << windowText();
}

TEST_F(MenuReconnect, TheMenuSaysWhyTheOnlineButtonsDoNotWork) {
    attemptsOver(3);
    ASSERT_TRUE(phone.shown(menu::kNoInternet));
    EXPECT_EQ(phone.find(menu::kNoInternet)->text, "Game server unreachable");
    EXPECT_NE(phone.find(menu::kOnlineButton)->color, (Color{1, 1, 1, 1})) << "greyed";
    ASSERT_TRUE(phone.find(menu::kOnlineButton)->click());
    EXPECT_TRUE(phone.shown(names::dialogs::kNoInternetPopUp));
    EXPECT_EQ(phone.find(names::dialogs::kNoInternetPopUp)->text, InitMenuScript::kServiceLostExplanation);
    EXPECT_FALSE(phone.shown(menu::kWindowPlayerNum)) << "no table choice without a service";

    // Back: the sign goes, the buttons come back, the waits start short.
    phone.service->down = false;
    attemptsOver(40);
    EXPECT_FALSE(phone.shown(names::kReconnectingWindow));
    EXPECT_FALSE(phone.shown(menu::kNoInternet));
    EXPECT_EQ(phone.find(menu::kOnlineButton)->color, (Color{1, 1, 1, 1}));
}

TEST_F(MenuReconnect, TheForegroundAndTheNetworkReturningTryAtOnce) {
    attemptsOver(70);  // the waits are long now
    const int before = phone.service->connectAttempts;
    phone.engine().setPaused(true);
    phone.engine().setPaused(false);
    attemptsOver(0.4);
    EXPECT_EQ(phone.service->connectAttempts, before + 1) << "back in the foreground";

    attemptsOver(70);
    phone.reachability->setReachable(false);
    EXPECT_TRUE(attemptsOver(40).empty()) << "no attempts without a network";
    EXPECT_NE(windowText().find("No internet"), std::string::npos) << windowText();
    phone.reachability->setReachable(true);
    EXPECT_EQ(attemptsOver(0.4).size(), 1u) << "the network came back";
}

}  // namespace
}  // namespace parvanta
