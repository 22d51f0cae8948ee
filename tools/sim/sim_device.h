// A headless phone for the simulator and the benchmarks: one device with the
// game installed exactly as a phone starts it, an autoplayer on the local
// seat, and frame stepping at compressed time — each frame jumps straight to
// the next moment at which anything can happen (capped, so that behaviours
// that poll still see time pass).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/match_start.h"
#include "match/match_controller.h"
#include "player/scene_names.h"
#include "autoplayer.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "player/local_player.h"
#include "player/static_strings.h"

namespace parvanta::sim {

struct StepLimits {
    double maxStep = 30.0;         // seconds of virtual time in one frame at most
    double maxSeconds = 2 * 3600;  // virtual time allowed for one wait
    std::uint64_t maxFrames = 1000000;
};

class SimDevice {
public:
    // `prepare` runs on the bare device before the game is installed: an
    // online device gets its network client there, as a phone has its
    // network before the game starts.
    explicit SimDevice(std::uint64_t seed, AutoplayerPause pause = {},
                       const std::function<void(Device&)>& prepare = {}, const std::string& name = "sim")
        // PARVANTA_SIM_LOG in the environment echoes every device's log,
        // each line tagged with the device's name.
        : device_(DeviceOptions{name, seed, "", std::getenv("PARVANTA_SIM_LOG") != nullptr}), scope_(device_) {
        // Nothing here asks what was played or shown; a long run need not
        // keep a record of every sound.
        device_.engine().media().recording = false;
        if (prepare) prepare(device_);
        installApp(device_);
        Element& host = device_.engine().create("SimAutoplayer");
        device_.engine().dontDestroyOnLoad(host);
        // Its own sequence, apart from the device's (see autoplayer.h).
        autoplayer_ = &host.add<Autoplayer>(seed ^ 0x9e3779b97f4a7c15ULL, pause);
    }
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    Device& device() { return device_; }
    const Device& device() const { return device_; }
    Engine& engine() { return device_.engine(); }
    const Autoplayer& autoplayer() const { return *autoplayer_; }
    Autoplayer& autoplayer() { return *autoplayer_; }

    // One frame of a fixed length, for devices that share one clock.
    void tick(double dt) { device_.tick(dt); }

    void step(const StepLimits& limits = {}) {
        const double next = device_.engine().nextEventIn();
        device_.tick(std::min(next, limits.maxStep));
    }

    // Steps until done() holds, calling afterFrame() after each frame (it may
    // return false to stop early). False when a limit ran out first.
    template <class Done, class AfterFrame>
    bool stepUntil(Done done, AfterFrame afterFrame, const StepLimits& limits = {}) {
        const double deadline = device_.engine().now() + limits.maxSeconds;
        for (std::uint64_t frames = 0; !done(); ++frames) {
            if (frames >= limits.maxFrames || device_.engine().now() > deadline) return false;
            step(limits);
            if (!afterFrame()) return done();
        }
        return true;
    }
    template <class Done>
    bool stepUntil(Done done, const StepLimits& limits = {}) {
        return stepUntil(done, [] { return true; }, limits);
    }

    // The menu is reached and settled: its scene loaded and nothing waiting
    // for the next frame.
    bool inMenu() {
        Engine& engine = device_.engine();
        return engine.activeScene() == names::kMenuScene && !engine.sceneChangePending() &&
               engine.nextEventIn() > 0;
    }
    bool reachMenu(const StepLimits& limits = {}) {
        return stepUntil([this] { return inMenu(); }, limits);
    }

    // The seats of the match scene, in seat order; none outside it.
    const std::vector<std::shared_ptr<PlayerObject>>& matchSeats() {
        static const std::vector<std::shared_ptr<PlayerObject>> none;
        Element* element = device_.engine().find(names::kMatchController);
        const MatchController* controller = element ? element->get<MatchController>() : nullptr;
        return controller ? controller->seats() : none;
    }

    bool resultsShown() {
        Engine& engine = device_.engine();
        if (engine.activeScene() != names::kGameScene) {
            finishWindow_ = nullptr;
            return false;
        }
        // The window found is that of one match scene: a match scene loaded
        // again (a match left by its leave button, then the next one) whose
        // scene was not seen in between must not reach the destroyed one.
        const std::uint64_t scene = engine.sceneRoot().id();
        if (!finishWindow_ || finishWindowScene_ != scene) {
            finishWindow_ = engine.find(names::kGameFinishWindow);
            finishWindowScene_ = scene;
        }
        return finishWindow_ && finishWindow_->activeInHierarchy();
    }

    // A long run can lose every coin to the computer seats; it goes on with
    // a fresh purse, as a player would buy one. True when it had to.
    bool ensureCoins(int fee) {
        MyPlayerData& record = LocalPlayer::current().record;
        if (record.getCoins() >= fee) return false;
        const int coins = std::max(StaticStrings::initCoinsCountGuest, fee);
        record.updateUserData(StringDictionary{{MyPlayerData::CoinsKey, std::to_string(coins)}});
        return true;
    }

    // Starts an offline match from the menu, as the game setup screen does.
    bool startMatch(MyGameMode mode, int seats, int fee) {
        finishWindow_ = nullptr;
        return startOfflineMatch(mode, seats, fee);
    }

    // Taps the results window's leave button; false when it would not take
    // the tap.
    bool pressFinishLeave() {
        finishWindow_ = nullptr;
        Element* button = device_.engine().find(names::kFinishLeaveButton);
        return button && button->click();
    }

    // Leaves a match that cannot end, the way a player would: the match
    // screen's leave button and its confirmation (then the results window's
    // leave button, for a player already placed). True once back in the menu.
    bool abandonMatch(const StepLimits& limits = {}) {
        finishWindow_ = nullptr;
        Engine& engine = device_.engine();
        if (engine.activeScene() != names::kGameScene) return reachMenu(limits);
        Element* leave = engine.find(names::kLeaveButton);
        if (!leave || !leave->click()) return false;
        step(limits);
        Element* confirm = engine.find(names::kLeaveConfirmButton);
        if (!confirm || !confirm->click()) return false;
        // A player who is already placed is shown the results instead of
        // leaving; their own leave button leaves.
        step(limits);
        if (engine.activeScene() == names::kGameScene && !engine.sceneChangePending()) {
            if (!resultsShown() || !pressFinishLeave()) return false;
        }
        return reachMenu(limits);
    }

private:
    Device device_;
    Device::Scope scope_;  // calls between frames (taps, match start) see this device
    Autoplayer* autoplayer_ = nullptr;
    Element* finishWindow_ = nullptr;
    std::uint64_t finishWindowScene_ = 0;  // the scene root's id when it was found
};

}  // namespace parvanta::sim
