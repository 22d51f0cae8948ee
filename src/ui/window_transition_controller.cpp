/*
 * Plays a window's animations, with hiding_ holding the running hide's id, or 0 when none runs.
 */
#include "ui/window_transition_controller.h"

#include "platform/engine.h"

namespace parvanta {

void WindowTransitionController::onEnable() {
    if (hiding_) {
        engine().killTween(hiding_);
        hiding_ = 0;
    }
    engine().playAnimation(this, element(), kShowState);
}

void WindowTransitionController::hideScreen() {
    if (!element().activeSelf() || hiding_) return;
    hiding_ = engine().playAnimation(this, element(), kHideState, [this] {
        // Cleared before the window is deactivated, so the next onEnable() finds no hide to kill.
        hiding_ = 0;
        disableGameObject();
    });
}

void WindowTransitionController::disableGameObject() { element().setActive(false); }

}  // namespace parvanta
