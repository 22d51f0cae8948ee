/*
 * Shows and hides the seats' timer rings and passes pause and restart on to the countdown
 * component each ring carries. Hiding a ring also resets its countdown, through that component's
 * onDisable.
 */
#include "match/turn_timers.h"

#include "match/player_object.h"
#include "match/update_player_timer.h"

namespace parvanta {
namespace {

// Null when there is no seat, ring or component, which turns pause and restart into no-ops.
UpdatePlayerTimer* ringOf(const PlayerObject* seat) {
    return seat && seat->timer ? seat->timer->get<UpdatePlayerTimer>() : nullptr;
}

}  // namespace

void TurnTimers::configure(float turnSeconds, bool timeoutEndsTurn) {
    for (Element* ring : rings)
        if (auto* timer = ring ? ring->get<UpdatePlayerTimer>() : nullptr) {
            timer->playerTime = turnSeconds;
            timer->timeoutEndsTurn = timeoutEndsTurn;
        }
}

void TurnTimers::start(const std::vector<std::shared_ptr<PlayerObject>>& seats, const PlayerObject* current) {
    // The current seat's ring is hidden too, so starting the same seat again gives it a full turn.
    for (const auto& seat : seats)
        if (seat->timer) seat->timer->setActive(false);
    if (current && current->timer) current->timer->setActive(true);
}

void TurnTimers::stopAll() {
    for (Element* ring : rings)
        if (ring) ring->setActive(false);
}

void TurnTimers::pause(const PlayerObject* current) {
    if (auto* ring = ringOf(current)) ring->pause();
}

void TurnTimers::restart(const PlayerObject* current) {
    if (auto* ring = ringOf(current)) ring->restartTimer();
}

}  // namespace parvanta
