// The fortune wheel of the main menu: one free spin each time its interval
// has passed since the last, and paid spins for TurnCost coins. The sector
// a spin lands on pays coins or diamonds through the wallet; a popup says
// what was won once the wheel comes to rest.
//
// The controller lives beside the wheel's window, not in it: the home
// page's "Free Spin Available" sign and "Next Spin" countdown follow the
// free spin while the window is closed, and a spin under way finishes (and
// shows its popup) when the window is closed meanwhile.
//
// What a spin pays is saved when the wheel starts, in the same write as the
// free spin it uses (a paid spin's fee is paid just before): a page closed
// while the wheel turns loses nothing and gains nothing.
//
// When it is created it shows the reminder that fell due while the game was
// closed, if any, then schedules the come-back reminder (reminders.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "ui/fortune_wheel_clock.h"
#include "ui/fortune_wheel_sectors.h"

namespace parvanta {

class LocalPlayer;

class FortuneWheel : public Behaviour {
public:
    explicit FortuneWheel(LocalPlayer& me);

    void awake() override;
    void update(double dt) override;
    double nextWakeIn() const override;

    // Both spin buttons: free when a free spin is ready, else paid when the
    // coins cover it; nothing while the wheel turns.
    void turnWheelButtonClick();
    // The popup of a prize the spin has paid already (as it started).
    void rewardCoins(int amount);
    void rewardDiamonds(int amount);
    // The free spin was taken: the countdown runs and its reminder is set.
    void setNextFreeTime();
    void onPlayReminder();
    // Forgets the preference's copy of the last free spin (for testing by
    // hand; the record still holds it).
    void resetTimer();

    bool spinning() const { return isStarted_; }
    bool freeTurnAvailable() const { return isFreeTurnAvailable_; }
    float finalAngle() const { return finalAngle_; }
    float startAngle() const { return startAngle_; }
    std::int64_t intervalTicks() const;

    // --- the home page
    Element* FreeTurnIndicatorHome = nullptr;
    Element* timeToFreeTextHomePg = nullptr;
    // --- the window
    Element* paidSpinAmntText = nullptr;
    Element* PaidTurnButton = nullptr;
    Element* FreeTurnButton = nullptr;
    Element* Circle = nullptr;
    Element* NextTurnTimerWrapper = nullptr;
    Element* NextFreeTurnTimerText = nullptr;
    Element* OfflineHint = nullptr;  // why the buttons are gone
    // One label per sector, in the order of Sectors (may be null).
    std::vector<Element*> SectorLabels;
    // --- the menu's reward popups and the missed-reminder dialog
    Element* coinsRewardDialog = nullptr;
    Element* coinsRewardCountText = nullptr;
    Element* diamondsRewardDialog = nullptr;
    Element* diamondsRewardCountText = nullptr;
    Element* ReminderDialog = nullptr;

    Sound wheelTurnSound{sounds::kWheelTurn};
    int TurnCost = 300;
    std::vector<WheelSector> Sectors;
    int TimerMaxHours = 0;
    int TimerMaxMinutes = 0;
    int TimerMaxSeconds = 10;
    bool IsPaidTurnEnabled = true;
    bool IsFreeTurnEnabled = true;

    static constexpr const char* kFreeSpinAvailable = "Free Spin Available";
    static constexpr const char* kReady = "Ready!";
    static constexpr const char* kNextSpinPrefix = "Next Spin ";
    static constexpr float kDisabledAlpha = 0.5f;

private:
    FreeSpinClock clock() const;
    void showMissedReminder();
    void updateButtons(bool online);
    void updateFreeTurnTimer();
    void advanceRotation(double dt);
    // Draws the sector and saves what it pays; false when the spin cannot go.
    void startSpin(bool free);
    void payReward(const WheelSector& sector);

    LocalPlayer& me_;
    bool isStarted_ = false;
    float finalAngle_ = 0;
    float startAngle_ = 0;
    double currentLerpRotationTime_ = 0;
    bool isFreeTurnAvailable_ = false;
    int finalSector_ = 0;
    std::int64_t remainingTicks_ = 0;
};

}  // namespace parvanta
