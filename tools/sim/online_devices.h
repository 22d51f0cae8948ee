// Headless devices playing online in one process, all on one LockstepClock:
// every frame each device is ticked by the same dt (its network client
// polls its transport inside that frame), then every device's match is
// watched. Each device keeps what it saw of its current match: the room,
// the places, its board invariants, and a digest of the board taken on the
// frame its results window opened, which the devices of one room must agree
// on.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lockstep_clock.h"
#include "rules/board_digest.h"
#include "rules/fnv1a.h"
#include "match/match_controller.h"
#include "match_stats.h"
#include "match_watch.h"
#include "platform/realtime.h"
#include "sim_device.h"
#include "trace_writer.h"

namespace parvanta::sim {

class OnlineMember {
public:
    OnlineMember(std::uint64_t seed, const std::function<void(Device&)>& installNetwork, const std::string& name)
        : sim_(seed, AutoplayerPause{}, installNetwork, name) {
        MatchJournal& journal = sim_.device().state<MatchJournal>();
        journal.addListener(&tally_);
        journal.addListener(&watch_);
    }
    // Every fact of this device's matches as JSON lines (docs/trace.md).
    bool traceTo(const std::string& path) {
        traceFile_.open(path, std::ios::out | std::ios::trunc);
        if (!traceFile_) return false;
        trace_ = std::make_unique<TraceWriter>(traceFile_);
        sim_.device().state<MatchJournal>().addListener(trace_.get());
        return true;
    }

    ~OnlineMember() {
        MatchJournal& journal = sim_.device().state<MatchJournal>();
        if (trace_) journal.removeListener(trace_.get());
        journal.removeListener(&tally_);
        journal.removeListener(&watch_);
    }
    OnlineMember(const OnlineMember&) = delete;
    OnlineMember& operator=(const OnlineMember&) = delete;

    SimDevice& sim() { return sim_; }
    Device& device() { return sim_.device(); }
    const std::string& name() const { return sim_.device().name(); }
    const MatchTally& tally() const { return tally_; }

    // Before the next match: forget what this one saw.
    void resetMatch() {
        tally_.reset();
        watch_.reset();
        results_.reset();
        resultsText_.clear();
        resultsMode_ = -1;
        room_.clear();
        problem_.clear();
    }

    void afterFrame() {
        Device::Scope scope(sim_.device());
        if (room_.empty() && tally_.started())
            if (const RealtimeClient* client = sim_.device().find<RealtimeClient>())
                if (const RoomState* room = client->currentRoom()) room_ = room->name;
        if (sim_.engine().activeScene() != names::kGameScene) return;
        if (problem_.empty()) problem_ = watch_.afterFrame(sim_.matchSeats());
        if (!results_ && sim_.resultsShown()) {
            Element* gui = sim_.engine().find(names::kMatchController);
            const MatchController* controller = gui ? gui->get<MatchController>() : nullptr;
            if (!controller || !controller->hasMatch()) return;
            results_ = snapshotBoard(controller->matchState());
            resultsMode_ = static_cast<int>(controller->matchState().mode);
            resultsText_ = canonicalBoardText(*results_);
        }
    }

    bool inScene(const char* scene) { return sim_.engine().activeScene() == scene && !sim_.engine().sceneChangePending(); }
    bool inMenu() { return inScene(names::kMenuScene); }
    bool atResults() const { return results_.has_value(); }
    // The board and places on the frame the results window opened.
    const std::string& resultsBoard() const { return resultsText_; }
    std::string resultsDigest() const { return results_ ? digestHex(boardDigest(*results_)) : "none"; }
    // The rules the match was played by, as this device's state held them.
    int resultsMode() const { return resultsMode_; }
    // The room of the match under way or just played ("" before one began).
    const std::string& room() const { return room_; }
    // The first broken board invariant of the match, or "".
    const std::string& problem() const { return problem_; }
    bool stalled() const { return watch_.stalled(); }

    RealtimeClient* client() { return sim_.device().find<RealtimeClient>(); }

private:
    SimDevice sim_;
    MatchTally tally_;
    MatchWatch watch_;
    std::optional<BoardSnapshot> results_;
    std::string resultsText_;
    int resultsMode_ = -1;
    std::string room_;
    std::string problem_;
    std::ofstream traceFile_;
    std::unique_ptr<TraceWriter> trace_;
};

class OnlineDevices {
public:
    explicit OnlineDevices(double speed = 50) : clock_(speed) {}
    ~OnlineDevices() {
        // Each device made itself current for its life: the last made goes first.
        while (!members_.empty()) members_.pop_back();
    }

    OnlineMember& add(std::uint64_t seed, const std::function<void(Device&)>& installNetwork, const std::string& name) {
        members_.push_back(std::make_unique<OnlineMember>(seed, installNetwork, name));
        return *members_.back();
    }
    std::size_t size() const { return members_.size(); }
    OnlineMember& operator[](std::size_t index) { return *members_[index]; }
    const LockstepClock& clock() const { return clock_; }
    // Slower for what a test times in game seconds against the network's
    // real delays (at 200x, 5 ms of load is a game second).
    void setSpeed(double speed) { clock_.setSpeed(speed); }

    // One frame: every device by the same dt, then every match watched.
    void frame() {
        const double dt = clock_.nextFrame();
        for (auto& member : members_) member->sim().tick(dt);
        for (auto& member : members_) member->afterFrame();
    }

    // Frames until done() holds; false when `virtualSeconds` ran out first.
    template <class Done>
    bool runUntil(Done done, double virtualSeconds) {
        const double deadline = clock_.now() + virtualSeconds;
        while (!done()) {
            if (clock_.now() > deadline) return false;
            frame();
        }
        return true;
    }
    // Runs on for a while regardless (lets messages in flight arrive).
    void runFor(double virtualSeconds) {
        runUntil([] { return false; }, virtualSeconds);
    }

private:
    LockstepClock clock_;
    std::vector<std::unique_ptr<OnlineMember>> members_;
};

}  // namespace parvanta::sim
