/*
 * Keeps scheduled notifications in memory in place of a real system tray. send() fills in the
 * channel and passes on to schedule(); takeMissed() later removes what has come due by a time the
 * caller supplies, as no clock runs here. At most one notification per id is pending, while sent_
 * keeps the full history.
 */
#include "platform/local_notifications.h"

#include <algorithm>

namespace parvanta {

const std::vector<NotificationChannel>& LocalNotifications::gameChannels() {
    static const std::vector<NotificationChannel> channels = {
        {kDefaultChannel, "Default Game Channel", "Generic notifications"},
        {kReminderChannel, "Reminder Channel", "Reminder notifications"},
    };
    return channels;
}

void LocalNotifications::send(LocalNotification notification) {
    if (notification.channel.empty()) notification.channel = kDefaultChannel;
    schedule(std::move(notification));
}

void HeadlessNotifications::schedule(LocalNotification notification) {
    // A notification with the same id is replaced, not added beside the old one.
    cancel(notification.id);
    sent_.push_back(notification);
    pending_.push_back(std::move(notification));
}

void HeadlessNotifications::cancel(int id) {
    std::erase_if(pending_, [id](const LocalNotification& n) { return n.id == id; });
}

// The pointer leads into pending_, so it is good only until the next schedule(), cancel() or
// takeMissed().
const LocalNotification* HeadlessNotifications::pendingWithId(int id) const {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [id](const LocalNotification& n) { return n.id == id; });
    return it == pending_.end() ? nullptr : &*it;
}

void HeadlessNotifications::requestPermission() {
    ++permissionRequests_;
    // Only a first request takes the prepared answer; a decision already made stands, though the
    // request is still counted.
    if (permission_ == NotificationPermission::NotAsked) permission_ = answer;
}

// With notifications due at 300, 100 and 200 and the time at 200, it returns 100 then 200 and
// leaves 300 pending. Equal times keep the order in which they were scheduled.
std::vector<LocalNotification> HeadlessNotifications::takeMissed(std::int64_t nowUnixSeconds) {
    std::vector<LocalNotification> due;
    for (const LocalNotification& n : pending_)
        if (n.deliverAtUnixSeconds <= nowUnixSeconds) due.push_back(n);
    std::erase_if(pending_, [nowUnixSeconds](const LocalNotification& n) { return n.deliverAtUnixSeconds <= nowUnixSeconds; });
    std::stable_sort(due.begin(), due.end(), [](const LocalNotification& a, const LocalNotification& b) {
        return a.deliverAtUnixSeconds < b.deliverAtUnixSeconds;
    });
    return due;
}

}  // namespace parvanta
