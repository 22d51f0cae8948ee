// Usage events as the device keeps them until the server has stored them:
// one count per (UTC day, event name), however often the event was raised,
// so a queue of months of play stays a few kilobytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace parvanta {

struct UsageCount {
    std::string day;   // YYYY-MM-DD, UTC
    std::string name;
    int count = 0;
    bool operator==(const UsageCount&) const = default;
};

// Counts cut from the queue to travel together under one number. Kept whole,
// with its number, until the server acknowledges that number, so that a
// batch sent again after a lost answer is the very same batch.
struct UsageBatch {
    std::int64_t number = 0;
    std::vector<UsageCount> counts;
    bool operator==(const UsageBatch&) const = default;
};

// How much the device keeps for a server it has not reached: the days the
// server still takes (the last 30 and tomorrow, for a clock a day ahead),
// and a number of counts that a player offline for weeks never reaches
// with the game's own events.
struct UsageBounds {
    int keptDays = 30;
    std::size_t maxCounts = 3000;
};

class UsageCounts {
public:
    // One count never grows past this; the excess of a runaway caller is lost.
    static constexpr int kMaxStoredCount = 1'000'000;

    void add(const std::string& day, const std::string& name, int count = 1);
    int countOf(const std::string& day, const std::string& name) const;
    bool empty() const { return counts_.empty(); }
    std::size_t size() const { return counts_.size(); }
    // Every count, oldest day first.
    std::vector<UsageCount> all() const;

    // Drops the days before `oldestKept` and after `newestKept`, then whole
    // days, oldest first, until at most bounds.maxCounts remain; returns the
    // days dropped.
    std::vector<std::string> trim(const UsageBounds& bounds, const std::string& oldestKept,
                                  const std::string& newestKept);
    // Takes out up to `maxCounts` counts, oldest day first, none above
    // `maxEach` (the rest of a larger count stays for a later batch).
    std::vector<UsageCount> take(std::size_t maxCounts, int maxEach);

private:
    // Keyed by (day, name): YYYY-MM-DD sorts oldest first.
    std::map<std::pair<std::string, std::string>, int> counts_;
};

}  // namespace parvanta
