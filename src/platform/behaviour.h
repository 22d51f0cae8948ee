// A behaviour gives an element life. The engine calls its handlers in a fixed
// order (see engine.h for the frame):
//   awake      once, when the behaviour first finds its element active
//   onEnable   every time the element becomes active (after awake)
//   start      once, before the behaviour's first update
//   update     every frame while active, with the frame time
//   lateUpdate every frame after every update, timer and tween
//   onDisable  every time the element stops being active (and before onDestroy);
//              enabling and disabling both go parent first
//   onDestroy  once, when the element is destroyed or its scene unloads,
//              children first
// Timed calls belong to the behaviour that made them and die with it.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace parvanta {

class Element;
class Engine;

inline constexpr double kNever = std::numeric_limits<double>::infinity();

class Behaviour {
public:
    virtual ~Behaviour();

    Element& element() const { return *element_; }
    Engine& engine() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(double /*dt*/) {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // Seconds until this behaviour's update next does something that depends
    // on time (a countdown crossing a threshold). Lets a headless device jump
    // over frames in which nothing can happen.
    virtual double nextWakeIn() const { return kNever; }

    // A named one-shot call, cancellable by name.
    void invoke(std::string name, double delay, std::function<void()> call);
    void cancelInvoke(std::string_view name);
    void cancelAllInvokes();
    bool isInvoking(std::string_view name) const;
    // A plain timed continuation: it runs to its end (or until this behaviour
    // is destroyed).
    void after(double delay, std::function<void()> call);

protected:
    // A behaviour that never acts on update, lateUpdate or nextWakeIn says so
    // in its constructor; the engine then leaves it out of every frame, which
    // is most of a headless match's cost.
    void skipFrames() { wantsFrames_ = false; }

private:
    friend class Element;
    friend class Engine;
    bool wantsFrames_ = true;
    Element* element_ = nullptr;
    bool awoken_ = false;
    bool enabled_ = false;  // onEnable delivered and not yet undone
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace parvanta
