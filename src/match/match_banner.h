// The banner slot of the match screen: while the match scene lives, the
// device's video-ad service shows its banner in this element, unless the
// player removed ads. The slot is hidden until a banner fills it; the
// banner is asked for as the slot is made (active: it wakes at once).
#pragma once

#include "platform/behaviour.h"

namespace parvanta {

class MatchBanner : public Behaviour {
public:
    static constexpr const char* kSlotName = "AdBanner";

    MatchBanner() { skipFrames(); }

    void awake() override;
    void onDestroy() override;

    bool requested() const { return requested_; }

private:
    bool requested_ = false;
};

}  // namespace parvanta
