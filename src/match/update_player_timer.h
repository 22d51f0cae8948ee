// A seat's turn timer ring. It counts the turn time down while shown and not
// paused; only the local player's ring can end a turn, when it runs out.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"

namespace parvanta {

class UpdatePlayerTimer : public Behaviour {
public:
    float playerTime = 20;        // seconds of a turn: the match's setup
    bool timeoutEndsTurn = true;  // the local ring running out ends the turn
    Element* timerObject = nullptr;
    Element* timer = nullptr;  // the fill: 1 = all the time left, 0 = none
    bool timeSoundsStarted = false;
    std::vector<Sound> audioSources{{sounds::kTimerWarning}};
    Element* matchController = nullptr;  // the element of the match controller
    bool myTimer = false;
    bool paused = false;

    void awake() override;
    void update(double dt) override;
    void onDisable() override;
    double nextWakeIn() const override;

    void pause();
    void restartTimer();

    float fill() const { return timer ? timer->fill : 0; }

private:
    static constexpr float kWarningFill = 0.35f;
    void stopWarning();
    bool expired_ = false;
    // The countdown is kept in seconds, in double precision, so that a
    // device jumping straight to a threshold lands on it exactly.
    double remaining_ = -1;  // < 0: a full turn
};

}  // namespace parvanta
