// Usage events from the game to the real server: raised on a phone with no
// network, kept in its data folder across a restart, sent after the next
// login, and counted by day at the operator's GET /usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/menu_scene.h"
#include "net/device_network.h"
#include "network/social_test_support.h"
#include "lockstep_clock.h"
#include "platform/device.h"
#include "platform/reachability.h"
#include "player/analytics_log.h"
#include "player/scene_names.h"
#include "player/usage_day.h"

namespace parvanta {
namespace {

const std::string kToken = "usage-operator-token-0123456789";

// A phone of the whole game with a data folder that outlives it; on the
// network when given one, else with none.
class FolderPhone {
public:
    FolderPhone(const std::filesystem::path& folder, NetworkThread* network, const std::string& url)
        : device_(options(folder)), scope_(device_) {
        if (network)
            installNetworkClient(device_, *network, url);
        else
            device_.install<Reachability>(std::make_shared<HeadlessReachability>(false));
        installApp(device_);
    }

    Device& device() { return device_; }
    bool inMenu() { return device_.engine().activeScene() == names::kMenuScene; }
    bool tap(const std::string& name) {
        Element* element = device_.engine().find(name);
        return element && element->click();
    }
    UsageQueue& queue() { return device_.state<AnalyticsLog>().usageQueue(); }
    template <class Done>
    bool runUntil(Done done, double virtualSeconds) {
        const double deadline = device_.engine().now() + virtualSeconds;
        while (!done()) {
            if (device_.engine().now() > deadline) return false;
            device_.tick(clock_.nextFrame());
        }
        return true;
    }

private:
    static DeviceOptions options(const std::filesystem::path& folder) {
        DeviceOptions o;
        o.name = "phone";
        o.dataFolder = folder.string();
        return o;
    }

    Device device_;
    Device::Scope scope_;
    sim::LockstepClock clock_{20};
};

class UsageThroughTheServer : public testing::SocialTest {
protected:
    std::vector<std::string> serverFlags() const {
        std::ofstream(folder / "operator-token") << kToken << "\n";
        return flags({"--usage-endpoint", "--operator-token-file", (folder / "operator-token").string()});
    }
    std::filesystem::path phoneFolder() const { return folder / "phone"; }
};

TEST_F(UsageThroughTheServer, EventsRaisedOfflineAreCountedByDayAfterTheNextLogin) {
    const std::string today = usageDayNow();
    {
        FolderPhone offline(phoneFolder(), nullptr, "");
        ASSERT_TRUE(offline.runUntil([&] { return offline.inMenu(); }, 30));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(offline.tap(names::menu::kStoreButton));
        EXPECT_EQ(offline.queue().counts().countOf(today, "storePageVisit"), 3);
    }  // the phone is switched off before it ever reached the server

    testing::ServerProcess server(serverFlags());
    const auto counts = [&] { return testing::httpGet(server.port(), "/usage?day=" + today, "Bearer " + kToken); };
    EXPECT_EQ(counts().body, R"({"day":")" + today + R"(","counts":{}})" "\n");

    NetworkThread network;
    FolderPhone online(phoneFolder(), &network, server.url());
    ASSERT_TRUE(online.runUntil([&] { return online.inMenu(); }, 60));
    ASSERT_TRUE(online.runUntil([&] { return online.queue().counts().empty() && !online.queue().pending(); }, 120))
        << "the queue was not acknowledged";
    EXPECT_EQ(counts().body, R"({"day":")" + today + R"(","counts":{"storePageVisit":3}})" "\n");

    // Raised online, an event follows within a batch interval.
    ASSERT_TRUE(online.tap(names::menu::kStoreButton));
    ASSERT_TRUE(online.runUntil([&] { return online.queue().counts().empty() && !online.queue().pending(); }, 120));
    EXPECT_EQ(counts().body, R"({"day":")" + today + R"(","counts":{"storePageVisit":4}})" "\n");
}

}  // namespace
}  // namespace parvanta
