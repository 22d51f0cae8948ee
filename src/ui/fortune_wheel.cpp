/*
 * Runs the wheel frame by frame. A tap goes through turnWheelButtonClick to startSpin, which draws
 * the sector, fixes the final angle and books the prize; advanceRotation then turns the picture to
 * that angle and raises the popup. The result is thus settled before the wheel moves, and the
 * animation merely shows it. isStarted_ bars a second spin and keeps the frames coming.
 * isFreeTurnAvailable_ and remainingTicks_ hold what updateFreeTurnTimer last found, and the
 * buttons and nextWakeIn read them without asking the clock again.
 */
#include "ui/fortune_wheel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "player/analytics_log.h"
#include "player/local_player.h"
#include "player/static_strings.h"
#include "player/ticks.h"
#include "ui/reminders.h"

namespace parvanta {
namespace {

void setShown(Element* element, bool show) {
    if (element && element->activeSelf() != show) element->setActive(show);
}

void setEnabled(Element* button, bool enabled) {
    if (!button) return;
    button->interactable = enabled;
    button->color.a = enabled ? 1.0f : FortuneWheel::kDisabledAlpha;
}

// Writes on a difference only, so the countdown can call it every frame while the text changes
// once a second.
void setText(Element* element, const std::string& text) {
    if (element && element->text != text) element->text = text;
}

void recordEvent(const char* name) { Device::current().state<AnalyticsLog>().logEvent(name); }

}  // namespace

FortuneWheel::FortuneWheel(LocalPlayer& me) : me_(me) {}

std::int64_t FortuneWheel::intervalTicks() const {
    // Hours and minutes are widened before the multiplication, so large settings do not overflow
    // an int. The default 0 h 0 min 10 s gives 10 seconds.
    const std::int64_t seconds = std::int64_t{TimerMaxHours} * 3600 + std::int64_t{TimerMaxMinutes} * 60 + TimerMaxSeconds;
    return seconds * kTicksPerSecond;
}

// Built afresh for each use: the clock holds just references and the interval, so a changed
// TimerMax value counts from the next call and nothing is lost when the object goes.
FreeSpinClock FortuneWheel::clock() const {
    return FreeSpinClock(me_.record, Device::current().prefs(), intervalTicks());
}

void FortuneWheel::awake() {
    if (deviceIsReachable()) {
        clock().copyToPreference();
        setText(paidSpinAmntText, std::to_string(TurnCost));
        // Stops at the shorter of the two lists, so a window with fewer labels than sectors, or
        // more, is fine.
        for (std::size_t i = 0; i < SectorLabels.size() && i < Sectors.size(); ++i)
            setText(SectorLabels[i], Sectors[i].RewardValue);
        if (!IsFreeTurnEnabled) setShown(NextTurnTimerWrapper, false);
    }
    // The countdown resumes from the record's last free spin, whenever the
    // window is made again.
    if (IsFreeTurnEnabled) updateFreeTurnTimer();
    showMissedReminder();
    onPlayReminder();
}

void FortuneWheel::showMissedReminder() {
    const std::vector<LocalNotification> missed = Reminders::ofCurrentDevice().takeMissed();
    if (missed.empty() || !ReminderDialog) return;
    // The latest says what is true now; an older one of the same kind is
    // stale.
    const LocalNotification& latest = missed.back();
    ReminderDialog->text = latest.title + "\n" + latest.body;
    ReminderDialog->label = latest.title;
    ReminderDialog->setActive(true);
}

void FortuneWheel::onPlayReminder() { Reminders::ofCurrentDevice().scheduleComeBack(); }

void FortuneWheel::resetTimer() {
    Device::current().prefs().deleteKey(std::string(PreferenceKeys::LastFreeTurnTimeTicks));
}

void FortuneWheel::update(double dt) {
    const bool online = deviceIsReachable();
    setShown(OfflineHint, !online);
    if (!online) {
        setShown(FreeTurnButton, false);
        setShown(PaidTurnButton, false);
        if (isStarted_) advanceRotation(dt);  // a spin under way still comes to rest
        return;
    }
    updateButtons(online);
    if (IsFreeTurnEnabled) updateFreeTurnTimer();
    if (isStarted_) advanceRotation(dt);
}

void FortuneWheel::updateButtons(bool) {
    if (isFreeTurnAvailable_) {
        setShown(FreeTurnButton, true);
        setShown(PaidTurnButton, false);
        setEnabled(FreeTurnButton, !isStarted_);
    } else if (!IsPaidTurnEnabled) {
        // No free spin is ready and paid ones are off: the free button stays in sight, dimmed, so
        // the window still has a button.
        setShown(FreeTurnButton, true);
        setShown(PaidTurnButton, false);
        setEnabled(FreeTurnButton, false);
    } else {
        setShown(PaidTurnButton, true);
        setShown(FreeTurnButton, false);
        setEnabled(PaidTurnButton, !isStarted_ && me_.wallet.covers(Currency::Coins, TurnCost));
    }
}

void FortuneWheel::updateFreeTurnTimer() {
    FreeSpinClock spinClock = clock();
    // This can write as well as read: a record with no last free spin, or one ahead of the clock,
    // is stored as now on the way.
    remainingTicks_ = spinClock.remainingTicks();
    if (remainingTicks_ < FreeSpinClock::kTicksPerSecondShown) {
        setText(FreeTurnIndicatorHome, kFreeSpinAvailable);
        setShown(FreeTurnIndicatorHome, true);
        setShown(timeToFreeTextHomePg, false);
        setText(NextFreeTurnTimerText, kReady);
        isFreeTurnAvailable_ = true;
        return;
    }
    isFreeTurnAvailable_ = false;
    const std::string shown = countdownText(remainingTicks_);
    setShown(FreeTurnIndicatorHome, false);
    setText(NextFreeTurnTimerText, shown);
    setText(timeToFreeTextHomePg, kNextSpinPrefix + shown);
    setShown(timeToFreeTextHomePg, true);
}

void FortuneWheel::turnWheelButtonClick() {
    if (isStarted_ || !deviceIsReachable()) return;
    // The flag dates from the last frame, which may be up to a second old while the countdown
    // sleeps. Refreshing it first keeps a player whose free spin has just come due from being
    // charged.
    if (IsFreeTurnEnabled) updateFreeTurnTimer();
    if (IsFreeTurnEnabled && isFreeTurnAvailable_) {
        startSpin(true);
    } else if (IsPaidTurnEnabled && me_.wallet.covers(Currency::Coins, TurnCost)) {
        startSpin(false);
    }
}

void FortuneWheel::startSpin(bool free) {
    // Checked before the fee is taken, so an empty wheel costs nothing.
    if (Sectors.empty()) {
        logError("Fortune wheel: no sectors to spin");
        return;
    }
    if (!free && !me_.wallet.pay(Currency::Coins, TurnCost)) return;
    currentLerpRotationTime_ = 0;
    const int count = static_cast<int>(Sectors.size());
    // Drawn after the fee is paid, because drawWeights must judge the balance that the fee leaves.
    finalSector_ = drawSector(Sectors, me_.wallet.coins(), StaticStrings::bidValues[0], Device::current().random());
    // With eight sectors, index 2 stands at 45 * 3 = 135 degrees, so the wheel turns to 1935.
    finalAngle_ = static_cast<float>(sectorAngle(finalSector_, count)) + WheelDesign::kExtraTurns;
    isStarted_ = true;
    engine().playSound(wheelTurnSound);
    // advanceRotation looks up the same index again for the popup, so Sectors must not change
    // while the wheel turns, or the popup would name another prize than the one booked here.
    const WheelSector& sector = Sectors[static_cast<std::size_t>(finalSector_)];
    if (free) {
        recordEvent("freeFortuneSpin");
        // The free spin and what it pays are one save.
        me_.wallet.change(sector.currency, sector.amount, FreeSpinClock::recordValues(nowUtcTicks()));
        // This and setNextFreeTime read the record, so both must follow the change that puts this
        // spin's time in it; before it they would see the former spin.
        clock().copyToPreference();
        setNextFreeTime();
    } else {
        recordEvent("paidFortuneSpin");
        me_.wallet.change(sector.currency, sector.amount);
    }
    updateButtons(true);  // no second tap before the next frame
}

void FortuneWheel::setNextFreeTime() {
    isFreeTurnAvailable_ = false;
    updateFreeTurnTimer();
    Reminders::ofCurrentDevice().scheduleFreeSpinReady(intervalTicks());
}

void FortuneWheel::advanceRotation(double dt) {
    const double t = currentLerpRotationTime_ + dt;
    if (t <= WheelDesign::kSpinSeconds) {
        currentLerpRotationTime_ = t;
        // Halfway, at 2 of 4 seconds, e is 0.5: a turn from 0 to 1935 stands at 967.5.
        const double e = easeInOut(t / WheelDesign::kSpinSeconds);
        if (Circle) Circle->rotation = static_cast<float>(startAngle_ + (finalAngle_ - startAngle_) * e);
        return;
    }
    isStarted_ = false;
    currentLerpRotationTime_ = WheelDesign::kSpinSeconds;
    // The last frame seldom falls exactly on the end, so the angle is set outright instead of
    // being eased past its goal.
    if (Circle) Circle->rotation = finalAngle_;
    engine().stopSound(wheelTurnSound);
    // The same picture with the whole turns removed: 1935 becomes 135. If 1935 were kept, a next
    // spin to 1845 would run backwards.
    startAngle_ = std::fmod(finalAngle_, 360.0f);
    payReward(Sectors[static_cast<std::size_t>(finalSector_)]);
}

void FortuneWheel::payReward(const WheelSector& sector) {
    // Paid when the spin started; the popup says so now.
    if (sector.currency == Currency::Coins) rewardCoins(sector.amount);
    else rewardDiamonds(sector.amount);
}

void FortuneWheel::rewardCoins(int amount) {
    setText(coinsRewardCountText, std::to_string(amount));
    setShown(coinsRewardDialog, true);
}

void FortuneWheel::rewardDiamonds(int amount) {
    setText(diamondsRewardCountText, std::to_string(amount));
    setShown(diamondsRewardDialog, true);
}

double FortuneWheel::nextWakeIn() const {
    if (isStarted_) return 0;
    // Without a network the countdown stands still (and the menu's
    // indicator wakes the frames when the network comes).
    if (isFreeTurnAvailable_ || !IsFreeTurnEnabled || !deviceIsReachable()) return kNever;
    // The countdown's next second.
    const std::int64_t rest = remainingTicks_ % kTicksPerSecond;
    // Sleeps until the shown second is due to change: with 7.4 s left it wakes in 0.4 s. At
    // exactly 7 s it waits a full second, since 0 would ask for frames without pause, as a turning
    // wheel does.
    return static_cast<double>(rest == 0 ? kTicksPerSecond : rest) / kTicksPerSecond;
}

}  // namespace parvanta
