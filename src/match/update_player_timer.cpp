#include "match/update_player_timer.h"

#include <algorithm>

#include "match/game_gui_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "player/game_manager.h"

namespace parvanta {

void UpdatePlayerTimer::awake() {
    if (!timerObject) timerObject = &element();
    if (!timer) timer = timerObject;
}

void UpdatePlayerTimer::update(double dt) {
    if (paused || expired_) return;
    const GameManager& gm = GameManager::Instance();
    playerTime = gm.playerTime;
    timer->fill = std::max(0.0f, timer->fill - static_cast<float>(dt / playerTime));
    if (timer->fill < kWarningFill && !timeSoundsStarted) {
        if (!audioSources.empty()) engine().playSound(audioSources[0]);
        timeSoundsStarted = true;
    }
    if (timer->fill > 0) return;
    expired_ = true;
    stopWarning();
    if (myTimer && !gm.offlineMode) {
        logInfo("Timer call finish turn");
        if (GUIController)
            if (auto* gui = GUIController->get<GameGUIController>()) gui->SendFinishTurn();
    }
}

double UpdatePlayerTimer::nextWakeIn() const {
    if (paused || expired_ || !timer) return kNever;
    const float threshold = timeSoundsStarted ? 0.0f : kWarningFill;
    return std::max(0.0, static_cast<double>(timer->fill - threshold) * playerTime);
}

// A hidden ring starts afresh the next time it is shown.
void UpdatePlayerTimer::onDisable() {
    if (timer) timer->fill = 1;
    paused = false;
    expired_ = false;
    stopWarning();
    timeSoundsStarted = false;
}

void UpdatePlayerTimer::Pause() {
    paused = true;
    stopWarning();
}

void UpdatePlayerTimer::restartTimer() {
    paused = false;
    expired_ = false;
    if (timer) timer->fill = 1;
    timeSoundsStarted = false;
}

void UpdatePlayerTimer::stopWarning() {
    if (timeSoundsStarted && !audioSources.empty()) engine().stopSound(audioSources[0]);
}

}  // namespace parvanta
