// The page dots under a horizontally swiped strip of icons. While the strip
// is being dragged, the dot slider follows the content's horizontal position
// after each frame: 0 inside the first range, 1 inside the second, else 2.
// The drag flag lasts one frame; the strip's drag events set it again.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class scrollIconsScript : public Behaviour {
public:
    void lateUpdate() override;
    // The strip's drag events.
    void setBool(bool choice);

    // The page whose range holds x (both ends included, in either order).
    int pageAt(float x) const;

    Element* content = nullptr;    // the strip's moving content
    Element* dotsSlider = nullptr;  // value 0, 1 or 2
    bool dragged = false;
    float range1_1 = 0, range1_2 = 0;
    float range2_1 = 0, range2_2 = 0;
    float range3_1 = 0;  // the third page is everything else
};

}  // namespace parvanta
