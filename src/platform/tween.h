// Tweens: a value driven from 0 to 1 over a duration through an easing curve,
// with a per-frame callback and a completion callback. Progress is computed
// from the engine clock, not summed from frame times, so a headless device
// that jumps over many frames ends every tween exactly where a device drawing
// at 60 fps would.
#pragma once

#include <cstdint>
#include <functional>

namespace parvanta {

class Behaviour;

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };

float applyEase(Ease ease, float t);

struct TweenSpec {
    double duration = 0;
    Ease ease = Ease::Linear;
    std::function<void(float)> onUpdate;  // eased progress, 0..1
    std::function<void()> onComplete;
};

using TweenId = std::uint64_t;

}  // namespace parvanta
