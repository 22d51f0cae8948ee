// An animated menu window: showing it plays "ShowScreen"; hideScreen() plays
// "HideScreen" and hides the window when that ends. A window shown again
// while its hide is still playing stays shown.
#pragma once

#include "platform/behaviour.h"
#include "platform/tween.h"

namespace parvanta {

class WindowTransitionController : public Behaviour {
public:
    WindowTransitionController() { skipFrames(); }

    void onEnable() override;
    void hideScreen();
    // The end of the hide animation.
    void disableGameObject();

    static constexpr const char* kShowState = "ShowScreen";
    static constexpr const char* kHideState = "HideScreen";

private:
    TweenId hiding_ = 0;
};

}  // namespace parvanta
