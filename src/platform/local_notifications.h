// Reminders the device shows to the player at a set time, with no server:
// the device's notification scheduler. The game names two channels (the
// scheduler's groups a player can silence one by one) and keeps one pending
// notification per id, so that asking again for the same reminder moves it
// instead of adding a second.
//
// A scheduler that cannot deliver while the game is closed (a browser page)
// keeps what fell due meanwhile; takeMissed hands it over at the next start
// for the game to show itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvanta {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string body;
    std::int64_t deliverAtUnixSeconds = 0;  // a moment, whatever the time zone
    std::string channel;                    // empty: the default channel
    std::string smallIcon;
    std::string largeIcon;
    std::optional<int> badgeNumber;
    bool reschedule = false;  // scheduled again after the device restarts
    bool operator==(const LocalNotification&) const = default;
};

enum class NotificationPermission { NotAsked, Granted, Denied };

class LocalNotifications {
public:
    static constexpr const char* kDefaultChannel = "parvantaDefault";
    static constexpr const char* kReminderChannel = "parvantaReminder";
    static const std::vector<NotificationChannel>& gameChannels();

    virtual ~LocalNotifications() = default;

    // Schedules `notification` on its channel, or the default channel when
    // it names none; replaces the pending one of the same id.
    void send(LocalNotification notification);
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual void cancel(int id) = 0;
    virtual void cancelAll() = 0;
    // Removes what the device shows in its notification area now.
    virtual void clearShown() = 0;
    virtual NotificationPermission permission() const = 0;
    // Asks the player, once; the answer comes later (permission()).
    virtual void requestPermission() = 0;
    // The notifications that fell due by `nowUnixSeconds` without being
    // delivered, oldest first; they are pending no more.
    virtual std::vector<LocalNotification> takeMissed(std::int64_t nowUnixSeconds) = 0;

protected:
    virtual void schedule(LocalNotification notification) = 0;
};

// Records what was asked and delivers nothing: every notification that falls
// due is missed. The player's answer to the permission request is set here.
class HeadlessNotifications final : public LocalNotifications {
public:
    void registerChannel(const NotificationChannel& channel) override { channels_.push_back(channel); }
    void cancel(int id) override;
    void cancelAll() override { pending_.clear(); }
    void clearShown() override { ++clearedShown_; }
    NotificationPermission permission() const override { return permission_; }
    void requestPermission() override;
    std::vector<LocalNotification> takeMissed(std::int64_t nowUnixSeconds) override;

    // What the player answers when asked.
    NotificationPermission answer = NotificationPermission::Granted;

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::vector<LocalNotification>& pending() const { return pending_; }
    const LocalNotification* pendingWithId(int id) const;
    // Every notification scheduled, in order, replaced ones included.
    const std::vector<LocalNotification>& sent() const { return sent_; }
    int permissionRequests() const { return permissionRequests_; }
    int clearedShown() const { return clearedShown_; }

protected:
    void schedule(LocalNotification notification) override;

private:
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> pending_;
    std::vector<LocalNotification> sent_;
    NotificationPermission permission_ = NotificationPermission::NotAsked;
    int permissionRequests_ = 0;
    int clearedShown_ = 0;
};

}  // namespace parvanta
