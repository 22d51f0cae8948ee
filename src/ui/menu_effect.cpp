/*
 * Hides the image on creation, waits a random delay, then shows it and plays the animation at a
 * speed drawn at that moment.
 */
#include "ui/menu_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/device.h"

namespace parvanta {

void MenuEffect::awake() {
    if (!image) image = &element();
    image->setActive(false);
    delay = Device::current().random().unit();
    after(delay, [this] { startSparkle(); });
}

void MenuEffect::startSparkle() {
    image->setActive(true);
    // A draw of 0.5 gives 0.1 + 0.2 * 0.5 = 0.2.
    const double drawn = kMinSpeed + (kMaxSpeed - kMinSpeed) * Device::current().random().unit();
    // Rounding to float must not reach the excluded upper end.
    speed = std::min(static_cast<float>(drawn), std::nextafter(kMaxSpeed, 0.0f));
    engine().playAnimation(this, *image, kState);
}

}  // namespace parvanta
