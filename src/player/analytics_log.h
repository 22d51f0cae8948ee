// Usage events: names without parameters, raised where the game does the
// thing ("freeFortuneSpin", "storePageVisit", ...). Each goes into the
// device's usage queue (usage_queue.h), counted by UTC day and kept in the
// data folder until the server has stored it; the uploader in src/online
// sends it. This run's names stay in memory too (bounded), for whoever
// wants to look at what the player has just done.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/device.h"
#include "player/ticks.h"
#include "player/usage_day.h"
#include "player/usage_queue.h"

namespace parvanta {

class AnalyticsLog {
public:
    static constexpr std::size_t kMaxRememberedEvents = 1000;

    void logEvent(const std::string& name) {
        if (events_.size() >= kMaxRememberedEvents) events_.pop_front();
        events_.push_back(name);
        usageQueue().record(name, usageDayNow());
    }
    const std::deque<std::string>& events() const { return events_; }

    // Opened on first use from the data folder of the device current then,
    // which is the device this log belongs to (reached as its state).
    UsageQueue& usageQueue() {
        if (!queue_) queue_ = std::make_unique<UsageQueue>(Device::current().storage(), freshBatchNumber());
        return *queue_;
    }

private:
    // Milliseconds of the device's clock: a queue started again after a
    // damaged file numbers its batches past those of the one before.
    static std::int64_t freshBatchNumber() { return unixSecondsFromUtcTicks(nowUtcTicks()) * 1000; }

    std::deque<std::string> events_;
    std::unique_ptr<UsageQueue> queue_;
};

}  // namespace parvanta
