/*
 * Drives a tree of elements and the behaviours attached to them on a virtual clock that moves only
 * when tick() is called. Two roots hold the tree: one is replaced on a scene change, the other
 * lives as long as the engine. User callbacks run in the middle of most passes and may create,
 * cancel or destroy things, so removal has two stages: entries are first marked (dead, destroyed_,
 * pendingDestroy_) and swept later in the frame or in a following one. The behaviour lists hold
 * raw pointers, so they must be purged before the elements they lead to are freed.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace parvanta {
namespace {

// Clock comparisons tolerate the rounding of summed frame times.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

Engine::Engine()
    : persistentRoot_(std::make_unique<Element>(*this, "DontDestroyOnLoad", ElementKind::Node, nullptr)),
      sceneRoot_(std::make_unique<Element>(*this, "Scene", ElementKind::Node, nullptr)) {}

// Teardown runs while both roots still exist, so onDisable and onDestroy can still reach the tree.
// Queued destroys are dropped first because the whole tree goes anyway.
Engine::~Engine() {
    toDestroy_.clear();
    for (Element* root : {sceneRoot_.get(), persistentRoot_.get()})
        for (auto& child : root->children_) tearDown(*child);
    behaviours_.clear();
    framed_.clear();
    timers_.clear();
    tweens_.clear();
}

// --- frame

void Engine::tick(double dt) {
    // A negative or NaN step counts as zero, so the clock cannot run backwards; the frame itself
    // still runs.
    if (dt < 0 || std::isnan(dt)) dt = 0;
    now_ += dt;
    ++frame_;

    if (!pendingStart_.empty()) {
        // The list is swapped out so that behaviours registered by a start() call land in the
        // emptied pendingStart_ and wait for the next frame, and so that the loop is not
        // disturbed.
        std::vector<Behaviour*> starting;
        starting.swap(pendingStart_);
        for (Behaviour* b : starting) {
            if (b->destroyed_) continue;
            if (!b->enabled_) {
                pendingStart_.push_back(b);  // starts when first enabled
                continue;
            }
            b->started_ = true;
            b->start();
        }
    }
    // Indexed with the count fixed beforehand: an update may create behaviours, which can
    // reallocate framed_, and the newcomers must not run in this pass.
    for (std::size_t i = 0, n = framed_.size(); i < n; ++i) {
        Behaviour* b = framed_[i];
        if (b->started_ && b->enabled_ && !b->destroyed_) b->update(dt);
    }
    runTimers();
    runTweens();
    for (std::size_t i = 0, n = framed_.size(); i < n; ++i) {
        Behaviour* b = framed_[i];
        if (b->started_ && b->enabled_ && !b->destroyed_) b->lateUpdate();
    }
    // Removal comes before the scene change, since freeing the old scene first would leave
    // toDestroy_ pointing at freed elements.
    removeDestroyed();
    applySceneChange();
}

// Takes the smallest wait over all live sources. With the clock at 10, a timer due at 12.5 and a
// tween of 2 seconds begun at 9, the answer is min(2.5, 1) = 1. Tweens count by their end only, so
// a caller that jumps by this value skips their intermediate positions.
double Engine::nextEventIn() const {
    if (!pendingScene_.empty() || !toDestroy_.empty()) return 0;
    for (const Behaviour* b : pendingStart_)
        if (b->enabled_ && !b->destroyed_) return 0;
    double next = kNever;
    for (const auto& timer : timers_)
        if (!timer.dead) next = std::min(next, timer.due - now_);
    for (const auto& tween : tweens_)
        if (!tween->dead) next = std::min(next, tween->start + tween->spec.duration - now_);
    for (const Behaviour* b : framed_)
        if (b->started_ && b->enabled_ && !b->destroyed_) next = std::min(next, b->nextWakeIn());
    // Something overdue gives a negative wait, which is reported as 0.
    return std::max(next, 0.0);
}

// --- elements

Element& Engine::create(std::string name, ElementKind kind, Element* parent) {
    Element* owner = parent ? parent : sceneRoot_.get();
    owner->children_.push_back(std::make_unique<Element>(*this, std::move(name), kind, owner));
    return *owner->children_.back();
}

// Recurses through the children, each copy becoming the parent of the next level. active_ is
// assigned directly, so no activation is propagated while copying.
Element& Engine::instantiate(const Element& templ, Element* parent) {
    Element& copy = create(templ.name(), templ.kind(), parent);
    copy.text = templ.text;
    copy.image = templ.image;
    copy.color = templ.color;
    copy.interactable = templ.interactable;
    copy.position = templ.position;
    copy.scale = templ.scale;
    copy.rotation = templ.rotation;
    copy.fill = templ.fill;
    copy.value = templ.value;
    copy.onClick = templ.onClick;
    copy.active_ = templ.active_;
    for (const auto& child : templ.children_) instantiate(*child, &copy);
    return copy;
}

// Only marks and queues the element; removeDestroyed() frees it. A second call for the same
// element does nothing, and neither root can be destroyed.
void Engine::destroy(Element& element) {
    if (element.pendingDestroy_ || &element == sceneRoot_.get() || &element == persistentRoot_.get()) return;
    // Read before the flag is set, because a pending element already counts as inactive and the
    // deactivation below would then be skipped.
    const bool wasActive = element.activeInHierarchy();
    element.pendingDestroy_ = true;
    if (wasActive) element.propagateActivation(false);
    toDestroy_.push_back(&element);
}

Element* Engine::find(std::string_view name) const {
    if (Element* found = persistentRoot_->find(name)) return found;
    return sceneRoot_->find(name);
}

// Works depth first, last child first, then the element's own behaviours. Frees nothing: the
// caller must call forgetDestroyed() and then release the element. A behaviour that never awoke
// gets no onDestroy, and one already destroyed is skipped.
void Engine::tearDown(Element& element) {
    for (auto it = element.children_.rbegin(); it != element.children_.rend(); ++it) tearDown(**it);
    for (auto& behaviour : element.behaviours_) {
        Behaviour& b = *behaviour;
        if (b.destroyed_) continue;
        if (b.enabled_) {
            b.enabled_ = false;
            b.onDisable();
        }
        b.destroyed_ = true;
        if (b.awoken_) b.onDestroy();
        forgetBehaviour(&b);
    }
}

void Engine::removeDestroyed() {
    if (toDestroy_.empty()) return;
    std::vector<Element*> batch;
    batch.swap(toDestroy_);
    // An element whose ancestor also goes is removed with that ancestor.
    auto coveredByAncestor = [](const Element* e) {
        for (const Element* p = e->parent_; p; p = p->parent_)
            if (p->pendingDestroy_) return true;
        return false;
    };
    // If a panel and a button inside it were both destroyed, only the panel is kept here; erasing
    // it frees the button too, so handling the button separately would touch freed memory.
    std::vector<Element*> tops;
    for (Element* e : batch)
        if (!coveredByAncestor(e)) tops.push_back(e);
    for (Element* e : tops) tearDown(*e);
    // Reads destroyed_ through the raw pointers, so it has to run before the erase below frees the
    // elements.
    forgetDestroyed();
    for (Element* e : tops) {
        auto& siblings = e->parent_->children_;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(), [e](const auto& p) { return p.get() == e; }));
    }
}

// --- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

// An empty name withdraws an earlier request, because empty means that no change is pending.
void Engine::loadScene(std::string name) { pendingScene_ = std::move(name); }

// Only ownership moves; the element keeps its address, so references to it stay valid. The emptied
// slot is then erased from the scene's list.
void Engine::dontDestroyOnLoad(Element& element) {
    auto& top = sceneRoot_->children_;
    auto it = std::find_if(top.begin(), top.end(), [&](const auto& p) { return p.get() == &element; });
    if (it == top.end()) return;  // already kept, or not a top-level element
    persistentRoot_->children_.push_back(std::move(*it));
    top.erase(it);
    element.parent_ = persistentRoot_.get();
}

// Order matters: teardown callbacks run while the old tree exists, the lists are purged, and only
// then does replacing the root free the old elements. The name is swapped out first, so a
// loadScene() made by the builder is kept for the next frame.
void Engine::applySceneChange() {
    if (pendingScene_.empty()) return;
    std::string name;
    name.swap(pendingScene_);
    for (auto it = sceneRoot_->children_.rbegin(); it != sceneRoot_->children_.rend(); ++it) tearDown(**it);
    forgetDestroyed();
    sceneRoot_ = std::make_unique<Element>(*this, "Scene", ElementKind::Node, nullptr);
    // Set before the lookup, so an unknown scene still becomes the active one, with an empty tree.
    activeScene_ = name;
    const auto builder = scenes_.find(name);
    if (builder == scenes_.end()) {
        logError("Scene " + name + " is not known; an empty scene is loaded");
        return;
    }
    builder->second(*this);
}

// --- behaviours

void Engine::forgetDestroyed() {
    const auto destroyed = [](Behaviour* b) { return b->destroyed_; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), destroyed), behaviours_.end());
    framed_.erase(std::remove_if(framed_.begin(), framed_.end(), destroyed), framed_.end());
}

// wantsFrames_ is read only here, so a later change to it does not add the behaviour to framed_ or
// take it out.
void Engine::registerBehaviour(Behaviour* behaviour) {
    behaviours_.push_back(behaviour);
    if (behaviour->wantsFrames_) framed_.push_back(behaviour);
    pendingStart_.push_back(behaviour);
}

// Timers and tweens are marked, not erased; the next runTimers() and runTweens() sweep them. No
// completion callback runs for them.
void Engine::forgetBehaviour(Behaviour* behaviour) {
    for (auto& timer : timers_)
        if (timer.owner == behaviour) timer.dead = true;
    for (auto& tween : tweens_)
        if (tween->owner == behaviour) tween->dead = true;
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), behaviour), pendingStart_.end());
}

void Engine::setPaused(bool paused) {
    // The size is read again at each step, so a behaviour registered by a pause handler is told as
    // well.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->enabled_ && !b->destroyed_) b->onApplicationPause(paused);
    }
}

// --- timed calls

void Engine::schedule(Behaviour* owner, std::string name, double delay, std::function<void()> call) {
    // Written as a negation so that NaN also becomes 0.
    if (!(delay > 0)) delay = 0;
    timers_.push_back(Timer{now_ + delay, ++timerSeq_, owner, std::move(name), std::move(call)});
}

// An empty name cancels all of the owner's named calls. Calls scheduled without a name are never
// cancelled here, whereas isScheduled() with an empty name does find them.
void Engine::cancel(Behaviour* owner, std::string_view name) {
    for (auto& timer : timers_)
        if (timer.owner == owner && !timer.name.empty() && (name.empty() || timer.name == name)) timer.dead = true;
}

bool Engine::isScheduled(const Behaviour* owner, std::string_view name) const {
    for (const auto& timer : timers_)
        if (!timer.dead && timer.owner == owner && timer.name == name) return true;
    return false;
}

// Searches for the earliest due call again after each one, since a call may cancel or add others.
// If calls 1, 2 and 3 are due at 3, 1 and 1 and the clock is at 3, they run in the order 2, 3, 1;
// one scheduled meanwhile gets number 4, above passLimit, and waits.
void Engine::runTimers() {
    const std::uint64_t passLimit = timerSeq_;
    for (;;) {
        std::size_t best = timers_.size();
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            const Timer& t = timers_[i];
            // Ten steps of 0.1 add up to slightly less than 1; the tolerance still lets a call due
            // at 1 run in that frame.
            if (t.dead || t.seq > passLimit || t.due > now_ + kTimeEpsilon) continue;
            if (best == timers_.size() || t.due < timers_[best].due ||
                (t.due == timers_[best].due && t.seq < timers_[best].seq))
                best = i;
        }
        if (best == timers_.size()) break;
        // Marked dead and moved out before it runs: the call may schedule more, which can
        // reallocate timers_, and it must not be picked again.
        timers_[best].dead = true;
        auto call = std::move(timers_[best].call);
        call();
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }), timers_.end());
}

// --- tweens and animations

TweenId Engine::tween(Behaviour* owner, TweenSpec spec) {
    auto active = std::make_unique<ActiveTween>();
    active->id = ++tweenIds_;
    active->owner = owner;
    active->start = now_;
    active->spec = std::move(spec);
    tweens_.push_back(std::move(active));
    return tweenIds_;
}

// The tween stops where it is and its onComplete does not run. An unknown id has no effect.
void Engine::killTween(TweenId id) {
    for (auto& tween : tweens_)
        if (tween->id == id) tween->dead = true;
}

// Tweens added by callbacks lie beyond n and wait for the next frame. A tween of 2 seconds begun
// at 5 has progress 0.75 when the clock shows 6.5, before easing.
void Engine::runTweens() {
    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        ActiveTween& tw = *tweens_[i];  // stable: tweens are held by pointer
        if (tw.dead) continue;
        const double duration = tw.spec.duration;
        // A tween without a duration is let through and completes at once.
        if (duration > 0 && tw.start >= now_) continue;  // begun this frame
        const double elapsed = now_ - tw.start;
        const bool done = duration <= 0 || elapsed >= duration - kTimeEpsilon;
        const float progress = done ? 1.0f : static_cast<float>(elapsed / duration);
        const float eased = applyEase(tw.spec.ease, progress);
        if (tw.glide)
            tw.glide->position = Vec2{tw.from.x + (tw.to.x - tw.from.x) * eased, tw.from.y + (tw.to.y - tw.from.y) * eased};
        if (tw.spec.onUpdate) tw.spec.onUpdate(eased);
        // onUpdate may have killed this tween, in which case onComplete must not run.
        if (done && !tw.dead) {
            tw.dead = true;
            if (tw.spec.onComplete) {
                auto complete = std::move(tw.spec.onComplete);
                complete();
            }
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->dead; }), tweens_.end());
}

// The new tween is the last in the list, so its glide fields are filled in there. The element
// keeps its present position until the tween first advances; from is not applied here.
TweenId Engine::moveTo(Behaviour* owner, Element& element, Vec2 from, Vec2 to, double duration, Ease ease,
                       std::function<void()> onComplete) {
    const TweenId id = tween(owner, TweenSpec{duration, ease, {}, std::move(onComplete)});
    ActiveTween& glide = *tweens_.back();
    glide.glide = &element;
    glide.from = from;
    glide.to = to;
    return id;
}

// Draws nothing itself: it records the state and uses a tween as the timer for onEnd. A state with
// no registered length lasts half a second.
TweenId Engine::playAnimation(Behaviour* owner, Element& element, const std::string& state, std::function<void()> onEnd) {
    media_.record(now_, MediaKind::Animation, state, element.name(), element.id());
    const auto clip = clipLengths_.find(state);
    const double length = clip == clipLengths_.end() ? 0.5 : clip->second;
    return tween(owner, TweenSpec{length, Ease::Linear, {}, std::move(onEnd)});
}

void Engine::setTrigger(Element& element, const std::string& trigger) {
    media_.record(now_, MediaKind::Trigger, trigger, element.name(), element.id());
}

void Engine::showNotice(const std::string& text) {
    logWarning("Notice: " + text);
    media_.record(now_, MediaKind::Notice, text);
}

}  // namespace parvanta
