// Plays the local seat the way a person would: when the slot-0 dice can be
// tapped it taps it, when pawns are highlighted it taps one of them, each
// after a pause of thinking time. It only taps (Element::click), so every
// check the screen makes for a real tap is made for these too.
//
// The pawn is chosen at random among the highlighted ones, from the
// autoplayer's own seeded source: a random player reaches more of the rules
// (captures, joints, blocked moves) than a greedy one, and keeping its draws
// apart from the device's leaves the dice the same whatever it chooses.
//
// The behaviour sits on an element kept across scenes. It notices what has
// become tappable in lateUpdate, after every timer and tween of the frame,
// and reports the end of its pause through nextWakeIn so that a headless
// device stepping from event to event wakes in time for the tap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "player/scene_names.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace parvanta::sim {

struct AutoplayerPause {
    double shortest = 0.3;  // seconds of virtual time; the turn timer allows 20
    double longest = 1.2;
};

class Autoplayer : public Behaviour {
public:
    explicit Autoplayer(std::uint64_t seed, AutoplayerPause pause = {}) : random_(seed), pause_(pause) {}

    // A paused autoplayer taps nothing (a test's player who has stepped away).
    bool paused = false;

    void update(double) override {
        refreshScene();
        if (paused) pending_ = Target::None;
        if (pending_ == Target::None || engine().now() < due_) return;
        const Target target = pending_;
        pending_ = Target::None;
        if (target == Target::Dice) {
            if (diceTappable() && dice_->click()) ++diceTaps_;
            return;
        }
        const std::vector<Element*> pawns = tappablePawns();
        if (pawns.empty()) return;  // the turn moved on while "thinking"
        Element* chosen = pawns[static_cast<std::size_t>(random_.range(0, static_cast<int>(pawns.size())))];
        if (chosen->click()) ++pawnTaps_;
    }

    // update() has run this frame and seen any new scene (scenes change only
    // at the end of a frame).
    void lateUpdate() override {
        if (pending_ != Target::None || !inMatch_ || paused) return;
        if (diceTappable()) pending_ = Target::Dice;
        else if (!tappablePawns().empty()) pending_ = Target::Pawn;
        else return;
        due_ = engine().now() + random_.rangeInclusive(static_cast<float>(pause_.shortest),
                                                       static_cast<float>(pause_.longest));
    }

    double nextWakeIn() const override {
        if (pending_ == Target::None) return kNever;
        return std::max(0.0, due_ - engine().now());
    }

    int diceTaps() const { return diceTaps_; }
    int pawnTaps() const { return pawnTaps_; }

private:
    enum class Target { None, Dice, Pawn };

    // Element pointers live as long as their scene: look them up again
    // whenever another scene has been loaded.
    void refreshScene() {
        const std::string& scene = engine().activeScene();
        if (scene == scene_) return;
        scene_ = scene;
        pending_ = Target::None;
        inMatch_ = scene == names::kGameScene;
        dice_ = nullptr;
        pawns_.clear();
        if (!inMatch_) return;
        dice_ = engine().find(names::dice(0));
        for (int index = 0; index < 4; ++index)
            if (Element* pawn = engine().find(names::pawn(0, index))) pawns_.push_back(pawn);
    }

    bool diceTappable() const {
        return dice_ && dice_->interactable && dice_->onClick && dice_->activeInHierarchy();
    }

    std::vector<Element*> tappablePawns() const {
        std::vector<Element*> tappable;
        for (Element* pawn : pawns_) {
            if (!pawn->interactable || !pawn->onClick || !pawn->activeInHierarchy()) continue;
            const Element* ring = pawn->child(names::kHighlight);
            if (ring && ring->activeInHierarchy()) tappable.push_back(pawn);
        }
        return tappable;
    }

    RandomSource random_;
    AutoplayerPause pause_;
    std::string scene_;
    bool inMatch_ = false;
    Element* dice_ = nullptr;
    std::vector<Element*> pawns_;
    Target pending_ = Target::None;
    double due_ = 0;
    int diceTaps_ = 0;
    int pawnTaps_ = 0;
};

}  // namespace parvanta::sim
