// A headless phone with the whole app installed, for the tests of the road
// from start-up to the match: offline realtime service, no network unless
// asked, virtual time only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "app/game_scene.h"
#include "player/scene_names.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/offline_realtime.h"
#include "platform/reachability.h"
#include "online/next_table.h"
#include "player/local_player.h"

namespace parvanta::appdev {

inline constexpr double kFrame = 1.0 / 60.0;

// A data folder of its own, removed with the object.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("parvanta-conn-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

inline DeviceOptions deviceOptions(const std::string& dataFolder = {}, std::uint64_t seed = 7) {
    DeviceOptions options;
    options.name = "phone";
    options.seed = seed;
    options.dataFolder = dataFolder;
    return options;
}

// A headless phone and the taps and waits a test makes on it; the device is
// current for the object's life.
class HeadlessPhone {
public:
    explicit HeadlessPhone(DeviceOptions options) : device(std::move(options)), scope_(device) {}

    Engine& engine() { return device.engine(); }
    NextTable& nextTable() { return NextTable::current(); }
    LocalPlayer& localPlayer() { return LocalPlayer::current(); }
    OnlineLinks& links() { return OnlineLinks::current(); }
    OnlineSession& connection() { return *links().session; }
    const std::string& scene() { return engine().activeScene(); }
    Element* find(const std::string& name) { return engine().find(name); }
    bool shown(const std::string& name) {
        Element* element = find(name);
        return element && element->activeInHierarchy();
    }

    void frame() { device.tick(kFrame); }
    void run(double seconds) {
        const double end = engine().now() + seconds;
        while (engine().now() < end - 1e-9) frame();
    }
    // Frames until `done` holds; false when it did not within `limit` seconds.
    bool runUntil(const std::function<bool()>& done, double limit = 30) {
        const double end = engine().now() + limit;
        while (!done()) {
            if (engine().now() > end) return false;
            frame();
        }
        return true;
    }
    bool reachMenu() {
        return runUntil([this] { return scene() == names::kMenuScene; }, 5);
    }

    Device device;

private:
    Device::Scope scope_;
};

class AppDevice : public HeadlessPhone {
public:
    explicit AppDevice(DeviceOptions options = deviceOptions(), bool reachable = false, AppOptions app = {})
        : HeadlessPhone(std::move(options)) {
        realtime = &static_cast<OfflineRealtimeClient&>(
            device.install<RealtimeClient>(std::make_shared<OfflineRealtimeClient>()));
        reachability = &static_cast<HeadlessReachability&>(
            device.install<Reachability>(std::make_shared<HeadlessReachability>(reachable)));
        installApp(device, app);
        device.engine().registerScene(names::kGameScene, [this](Engine& engine) {
            ++gameSceneLoads;
            buildGameScene(engine);
        });
    }

    OfflineRealtimeClient* realtime = nullptr;
    HeadlessReachability* reachability = nullptr;
    int gameSceneLoads = 0;
};

}  // namespace parvanta::appdev
