// A decorative sparkle of the menu. Its image is hidden when it is created
// and appears after a random delay of less than a second, playing
// "Menu_Effect" at a random speed, so that the sparkles of a screen never
// blink in step.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class MenuEffect : public Behaviour {
public:
    MenuEffect() { skipFrames(); }

    void awake() override;
    // Shows the image and starts the sparkle (the end of the random delay).
    void startSparkle();

    static constexpr const char* kState = "Menu_Effect";
    static constexpr float kMinSpeed = 0.1f;
    static constexpr float kMaxSpeed = 0.3f;  // exclusive

    Element* image = nullptr;  // this element when unset
    float speed = 0;           // playback speed of the animation
    double delay = 0;          // drawn when created, seconds
};

}  // namespace parvanta
