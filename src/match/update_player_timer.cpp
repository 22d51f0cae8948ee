/*
 * Counts a turn down in seconds, mirrors it in the ring's fill, plays a warning once near the end
 * and reports the local player's timeout to the match controller. Pausing or expiring freezes the
 * count; restarting or hiding the ring brings back a full turn.
 */
#include "match/update_player_timer.h"

#include <algorithm>

#include "match/match_controller.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace parvanta {

void UpdatePlayerTimer::awake() {
    if (!timerObject) timerObject = &element();
    if (!timer) timer = timerObject;
}

void UpdatePlayerTimer::update(double dt) {
    if (paused || expired_) return;
    // A negative count has not begun yet and is taken from the fill: 0.5 of a 20 s turn starts at
    // 10 s.
    if (remaining_ < 0) remaining_ = static_cast<double>(timer->fill) * playerTime;
    remaining_ = std::max(0.0, remaining_ - dt);
    if (remaining_ < 1e-9) remaining_ = 0;
    timer->fill = static_cast<float>(remaining_ / playerTime);
    if (remaining_ <= kWarningFill * static_cast<double>(playerTime) + 1e-9 && !timeSoundsStarted) {
        if (!audioSources.empty()) engine().playSound(audioSources[0]);
        timeSoundsStarted = true;
    }
    if (remaining_ > 0) return;
    // Set before the controller is called, so a restart made during that call is not overwritten.
    expired_ = true;
    stopWarning();
    if (myTimer && timeoutEndsTurn) {
        logInfo("Timer call finish turn");
        if (matchController)
            if (auto* gui = matchController->get<MatchController>()) gui->turnTimedOut();
    }
}

double UpdatePlayerTimer::nextWakeIn() const {
    if (paused || expired_ || !timer) return kNever;
    // Time to the next event: a fresh 20 s turn wakes after 13 s for the warning at 7 s left, then
    // after 7 s for the end.
    const double left = remaining_ < 0 ? static_cast<double>(timer->fill) * playerTime : remaining_;
    const double threshold = timeSoundsStarted ? 0.0 : kWarningFill * static_cast<double>(playerTime);
    return std::max(0.0, left - threshold);
}

// A hidden ring starts afresh the next time it is shown.
void UpdatePlayerTimer::onDisable() {
    if (timer) timer->fill = 1;
    remaining_ = -1;
    paused = false;
    expired_ = false;
    stopWarning();
    timeSoundsStarted = false;
}

void UpdatePlayerTimer::pause() {
    paused = true;
    stopWarning();
}

void UpdatePlayerTimer::restartTimer() {
    paused = false;
    expired_ = false;
    if (timer) timer->fill = 1;
    remaining_ = -1;
    timeSoundsStarted = false;
}

void UpdatePlayerTimer::stopWarning() {
    if (timeSoundsStarted && !audioSources.empty()) engine().stopSound(audioSources[0]);
}

}  // namespace parvanta
