// The engine of one device: its element tree, scenes, behaviours, timed calls,
// tweens, named animations and a virtual clock.
//
// One frame, Engine::tick(dt), in this order:
//   1. the clock advances by dt;
//   2. start() for behaviours that have not started;
//   3. update(dt) for every active behaviour, in creation order;
//   4. due timed calls, in order of due time then of scheduling; calls
//      scheduled during this pass wait for the next frame even when due;
//   5. tweens and animations advance; completions run in creation order;
//   6. lateUpdate() for every active behaviour;
//   7. elements destroyed during the frame are removed, children first
//      (onDisable, then onDestroy); until then they count as inactive;
//   8. a requested scene change is applied: the old scene is torn down and
//      the new one built, so its behaviours awake now and start next frame.
// Behaviours created during a frame take part from the next one.
//
// Time is virtual: a browser calls tick with the time since the last animation
// frame, a headless device may call it with nextEventIn() to jump straight to
// the next moment at which anything can happen.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "platform/tween.h"

namespace parvanta {

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frame and clock
    void tick(double dt);
    double now() const { return now_; }
    std::uint64_t frame() const { return frame_; }
    // Seconds until the next timer, tween, animation end or behaviour wake-up;
    // 0 when something is waiting for the next frame; kNever when idle.
    double nextEventIn() const;

    // --- elements
    // A new element under parent, or at the top of the current scene.
    Element& create(std::string name, ElementKind kind = ElementKind::Node, Element* parent = nullptr);
    // A copy of a template's fields and children (behaviours are not copied).
    Element& instantiate(const Element& templ, Element* parent);
    // Removed at the end of the frame; until then it counts as inactive.
    void destroy(Element& element);
    // The first element of that name, kept objects first, then the scene.
    Element* find(std::string_view name) const;
    Element& sceneRoot() { return *sceneRoot_; }
    // The parent of every object kept across scene loads.
    Element& persistentRoot() { return *persistentRoot_; }

    // --- scenes
    void registerScene(std::string name, SceneBuilder builder);
    // Applied at the end of the frame; the last request of a frame wins.
    void loadScene(std::string name);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneChangePending() const { return !pendingScene_.empty(); }
    // Keeps a top-level element (and its subtree) across scene loads.
    void dontDestroyOnLoad(Element& element);

    // --- timed calls (normally reached through Behaviour)
    void schedule(Behaviour* owner, std::string name, double delay, std::function<void()> call);
    void cancel(Behaviour* owner, std::string_view name);
    bool isScheduled(const Behaviour* owner, std::string_view name) const;

    // --- tweens and animations
    TweenId tween(Behaviour* owner, TweenSpec spec);
    void killTween(TweenId id);
    // Glides an element's position in a straight line.
    TweenId moveTo(Behaviour* owner, Element& element, Vec2 from, Vec2 to, double duration, Ease ease,
                   std::function<void()> onComplete = {});
    // Plays a named animation state on an element; onEnd runs at its last frame.
    TweenId playAnimation(Behaviour* owner, Element& element, const std::string& state, std::function<void()> onEnd = {});
    void setTrigger(Element& element, const std::string& trigger);
    // Lengths of the animation clips (assets), by state name.
    void setClipLength(const std::string& state, double seconds) { clipLengths_[state] = seconds; }

    // --- sounds, vibration and the rest of the outside world
    Media& media() { return media_; }
    void playSound(const Sound& sound) { media_.record(now_, MediaKind::PlaySound, sound.name); }
    void stopSound(const Sound& sound) { media_.record(now_, MediaKind::StopSound, sound.name); }
    void vibrate() { media_.record(now_, MediaKind::Vibrate, "vibrate"); }
    // A notice the player must see on any screen (media.h); also logged, so
    // a device that records no media still says it.
    void showNotice(const std::string& text);
    bool backKeyDown = false;

    // Application pause and resume, delivered to every behaviour.
    void setPaused(bool paused);

private:
    friend class Element;
    friend class Behaviour;

    struct Timer {
        double due;
        std::uint64_t seq;
        Behaviour* owner;
        std::string name;
        std::function<void()> call;
        bool dead = false;
    };
    struct ActiveTween {
        TweenId id;
        Behaviour* owner;
        double start;
        TweenSpec spec;
        bool dead = false;
        // A glide moves its element itself, with no per-frame callback.
        Element* glide = nullptr;
        Vec2 from, to;
    };

    void registerBehaviour(Behaviour* behaviour);
    void forgetBehaviour(Behaviour* behaviour);
    void forgetDestroyed();
    void runTimers();
    void runTweens();
    void applySceneChange();
    void removeDestroyed();
    void tearDown(Element& element);
    std::uint64_t nextElementId() { return ++elementIds_; }

    double now_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t elementIds_ = 0;
    std::uint64_t timerSeq_ = 0;
    TweenId tweenIds_ = 0;

    std::unique_ptr<Element> persistentRoot_;
    std::unique_ptr<Element> sceneRoot_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    std::vector<Element*> toDestroy_;

    std::vector<Behaviour*> behaviours_;  // creation order
    std::vector<Behaviour*> framed_;      // those that take part in frames
    std::vector<Behaviour*> pendingStart_;
    std::vector<Timer> timers_;
    std::vector<std::unique_ptr<ActiveTween>> tweens_;  // by pointer: stable while callbacks add more
    std::map<std::string, double> clipLengths_;
    Media media_;
};

}  // namespace parvanta
