/*
 * Builds the two reminder requests and hands them to the device's scheduler, if there is one. Both
 * schedule methods take the same path: check the scheduler and the player's setting, register the
 * channels, build the request in a static function, send it. Times stay in ticks until the request
 * needs Unix seconds.
 */
#include "ui/reminders.h"

#include <string>

#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"
#include "player/ticks.h"

namespace parvanta {
namespace {

// Kept in the device's state because Reminders objects are made anew for each use and could not
// remember it themselves.
struct ChannelsRegistered {
    const LocalNotifications* scheduler = nullptr;
};

}  // namespace

Reminders Reminders::ofCurrentDevice() {
    Device& device = Device::current();
    return Reminders(device.prefs(), device.find<LocalNotifications>());
}

bool Reminders::enabled() const { return prefs_.getInt(std::string(PreferenceKeys::EnableNotifications)) == 0; }

void Reminders::registerChannels() {
    if (!scheduler_) return;
    ChannelsRegistered& done = Device::current().state<ChannelsRegistered>();
    // Comparing the scheduler rather than a plain flag makes a replaced scheduler get its channels
    // too.
    if (done.scheduler == scheduler_) return;
    for (const NotificationChannel& channel : LocalNotifications::gameChannels()) scheduler_->registerChannel(channel);
    done.scheduler = scheduler_;
}

std::int64_t Reminders::nextMorning(std::int64_t nowLocalTicks) {
    // Moments before tick 0 count as day 0, since integer division would round them towards zero
    // anyway.
    const std::int64_t day = nowLocalTicks >= 0 ? nowLocalTicks / kTicksPerDay : 0;
    // Both 23:30 and 03:00 on day 10 give day 11 at 07:00, so a player up at 03:00 is reminded 28
    // hours later, not the same morning.
    return (day + 1) * kTicksPerDay + kMorningHour * 3600 * kTicksPerSecond;
}

LocalNotification Reminders::comeBack(std::int64_t nowLocalTicks, std::int64_t utcOffsetSeconds) {
    LocalNotification n;
    n.id = kComeBackId;
    n.title = kComeBackTitle;
    n.body = kComeBackBody;
    // The zone of now: a clock change overnight moves it by that hour.
    n.deliverAtUnixSeconds = unixSecondsFromUtcTicks(nextMorning(nowLocalTicks) - utcOffsetSeconds * kTicksPerSecond);
    n.channel = LocalNotifications::kReminderChannel;
    n.smallIcon = kSmallIcon;
    n.reschedule = false;
    return n;
}

LocalNotification Reminders::freeSpinReady(std::int64_t nowUtcTicks, std::int64_t inTicks) {
    LocalNotification n;
    n.id = kFreeSpinId;
    n.title = std::string(StaticStrings::notificationTitle);
    n.body = std::string(StaticStrings::notificationMessage);
    n.deliverAtUnixSeconds = unixSecondsFromUtcTicks(nowUtcTicks + inTicks);
    n.smallIcon = kSmallIcon;  // the default channel: none named
    n.reschedule = true;
    return n;
}

void Reminders::scheduleComeBack() {
    if (!scheduler_ || !enabled()) return;
    registerChannels();
    scheduler_->send(comeBack(nowTicks(), localUtcOffsetSeconds()));
}

void Reminders::scheduleFreeSpinReady(std::int64_t inTicks) {
    if (!scheduler_ || !enabled()) return;
    registerChannels();
    scheduler_->send(freeSpinReady(nowUtcTicks(), inTicks));
}

void Reminders::cancelAll() {
    if (!scheduler_) return;
    logInfo("Local notifications: every pending reminder cancelled");
    scheduler_->cancelAll();
}

void Reminders::askPermissionIfNotAsked() {
    // A player who has already answered, either way, is not asked again.
    if (scheduler_ && scheduler_->permission() == NotificationPermission::NotAsked) scheduler_->requestPermission();
}

std::vector<LocalNotification> Reminders::takeMissed() {
    if (!scheduler_) return {};
    return scheduler_->takeMissed(unixSecondsFromUtcTicks(nowUtcTicks()));
}

}  // namespace parvanta
