/*
 * Turns the strip's position into a dot number, once for each frame in which a drag was reported.
 */
#include "ui/scroll_icons_script.h"

#include <algorithm>

#include "platform/log.h"

namespace parvanta {
namespace {

bool between(float x, float a, float b) { return x >= std::min(a, b) && x <= std::max(a, b); }

}  // namespace

void scrollIconsScript::setBool(bool choice) {
    logInfo("123");
    dragged = choice;
}

int scrollIconsScript::pageAt(float x) const {
    // The first range wins on a shared bound: with 0 to 5 and 5 to 9, x = 5 gives 0.
    if (between(x, range1_1, range1_2)) return 0;
    if (between(x, range2_1, range2_2)) return 1;
    return 2;
}

void scrollIconsScript::lateUpdate() {
    if (dragged && content && dotsSlider) dotsSlider->value = pageAt(content->position.x);
    dragged = false;
}

}  // namespace parvanta
