// The game's two reminders, on the device's notification scheduler: a
// come-back invitation for the next morning, asked for each time the menu
// (with its fortune wheel) is created, and the notice that the free spin is
// ready, asked for after each free spin. Each has an id of its own, so that
// asking again moves the pending one rather than adding another.
//
// Both wait for the player's "Notifications" setting ("EnableNotifications"
// 0): a player who switched reminders off gets none, and switching them off
// cancels those already scheduled.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/local_notifications.h"
#include "platform/prefs.h"

namespace parvanta {

class Reminders {
public:
    static constexpr int kComeBackId = 1;
    static constexpr int kFreeSpinId = 2;
    static constexpr int kMorningHour = 7;
    static constexpr const char* kSmallIcon = "small_noti";
    static constexpr const char* kComeBackTitle = "Lets Get Back Playing!!";
    static constexpr const char* kComeBackBody = "Your Friends are waiting for you";

    // The current device's preferences and scheduler (none: nothing is sent).
    static Reminders ofCurrentDevice();
    Reminders(Prefs& prefs, LocalNotifications* scheduler) : prefs_(prefs), scheduler_(scheduler) {}

    bool enabled() const;
    // The game's channels, once per scheduler.
    void registerChannels();
    void scheduleComeBack();
    void scheduleFreeSpinReady(std::int64_t inTicks);
    void cancelAll();
    // The player switched reminders on: the browser asks him whether the
    // page may notify, the first time only.
    void askPermissionIfNotAsked();
    // What fell due while the game was closed, latest last.
    std::vector<LocalNotification> takeMissed();

    // The requests themselves, from the local time and its zone.
    static LocalNotification comeBack(std::int64_t nowLocalTicks, std::int64_t utcOffsetSeconds);
    static LocalNotification freeSpinReady(std::int64_t nowUtcTicks, std::int64_t inTicks);
    // 07:00 of the calendar day after the local moment, in local ticks.
    static std::int64_t nextMorning(std::int64_t nowLocalTicks);

private:
    Prefs& prefs_;
    LocalNotifications* scheduler_;
};

}  // namespace parvanta
