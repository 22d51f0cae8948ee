// The connection watchdog: the network question, the login it starts on a
// device without network, and its life across scenes.
#include "app/login_splash_scene.h"
#include "online/connection_lost_controller.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;

// Phones with and without network are started headless, and the watchdog is read through links(),
// the device log and the realtime client. One test flips reachability after start-up to tell a
// live question from a stored answer; the other follows a single controller pointer through a
// scene load and then its destruction. linesWith counts matching log lines, so a message logged
// twice fails where a plain search would pass.
int linesWith(const Log& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

TEST(ConnectionWatchdog, WithoutNetworkAtStartItLogsInOfflineOnce) {
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable);
        AppDevice phone(appdev::deviceOptions(), reachable);
        phone.run(1);
        ASSERT_NE(phone.links().connectionLost, nullptr);
        EXPECT_EQ(phone.links().connectionLost->isConnected(), reachable);
        EXPECT_EQ(linesWith(phone.device.log(), "no network at start-up"), reachable ? 0 : 1);
        EXPECT_EQ(phone.scene(), names::kMenuScene) << "the menu comes whether or not the service answers";
        EXPECT_EQ(phone.realtime->offlineMode(), !reachable);
        phone.reachability->setReachable(!reachable);
        EXPECT_EQ(phone.links().connectionLost->isConnected(), !reachable) << "asked at the moment, not remembered";
    }
}

TEST(ConnectionWatchdog, KeptAcrossScenesWithTheReconnectingWindow) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    ConnectionLostController* watchdog = phone.links().connectionLost;
    ASSERT_NE(watchdog, nullptr);
    ASSERT_NE(phone.links().reconnectingWindow, nullptr);
    EXPECT_EQ(phone.links().reconnectingWindow, phone.find(names::kReconnectingWindow));
    EXPECT_FALSE(phone.links().reconnectingWindow->activeSelf());
    // The pointer taken in the menu is compared after the load, so a watchdog rebuilt for the new
    // scene would not count as kept.
    phone.engine().loadScene(names::kGameScene);
    phone.frame();
    EXPECT_EQ(phone.links().connectionLost, watchdog);
    EXPECT_NE(phone.find(names::kConnectionWatchdog), nullptr);

    // The link must be null before the next frame; the element is looked up after it.
    watchdog->destroy();
    EXPECT_EQ(phone.links().connectionLost, nullptr) << "gone at once for those who ask";
    phone.frame();
    EXPECT_EQ(phone.find(names::kConnectionWatchdog), nullptr);
}

}  // namespace
}  // namespace parvanta
