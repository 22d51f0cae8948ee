/*
 * Adds up, trims and hands out counts held in a map sorted by day, then name, so the oldest day is
 * at its front. add ignores counts below 1 and take erases what it uses up. A countOf of 0
 * therefore means that the key is absent.
 */
#include "player/usage_counts.h"

#include <algorithm>

namespace parvanta {

void UsageCounts::add(const std::string& day, const std::string& name, int count) {
    if (count <= 0) return;
    int& stored = counts_[{day, name}];
    // Compares with the room left so that the sum cannot overflow: 999,999 stored plus 5 stops at
    // 1,000,000.
    stored = kMaxStoredCount - stored < count ? kMaxStoredCount : stored + count;
}

int UsageCounts::countOf(const std::string& day, const std::string& name) const {
    auto found = counts_.find({day, name});
    return found == counts_.end() ? 0 : found->second;
}

std::vector<UsageCount> UsageCounts::all() const {
    std::vector<UsageCount> out;
    out.reserve(counts_.size());
    for (const auto& [key, count] : counts_) out.push_back({key.first, key.second, count});
    return out;
}

std::vector<std::string> UsageCounts::trim(const UsageBounds& bounds, const std::string& oldestKept,
                                            const std::string& newestKept) {
    std::vector<std::string> dropped;
    auto dropDay = [&](std::map<std::pair<std::string, std::string>, int>::iterator first) {
        // A copy, since erasing the entry destroys its key.
        const std::string day = first->first.first;
        while (first != counts_.end() && first->first.first == day) first = counts_.erase(first);
        dropped.push_back(day);
        return first;
    };
    // Two days of 2,000 counts against a limit of 3,000 leave 2,000.
    while (!counts_.empty() && (counts_.begin()->first.first < oldestKept || counts_.size() > bounds.maxCounts))
        dropDay(counts_.begin());
    // '\x7f' sorts after every character isUsageName accepts, so newestKept's own entries stay.
    for (auto it = counts_.upper_bound({newestKept, std::string(1, '\x7f')}); it != counts_.end();) it = dropDay(it);
    return dropped;
}

std::vector<UsageCount> UsageCounts::take(std::size_t maxCounts, int maxEach) {
    std::vector<UsageCount> taken;
    for (auto it = counts_.begin(); it != counts_.end() && taken.size() < maxCounts;) {
        const int part = std::min(it->second, maxEach);
        taken.push_back({it->first.first, it->first.second, part});
        it->second -= part;
        it = it->second == 0 ? counts_.erase(it) : std::next(it);
    }
    return taken;
}

}  // namespace parvanta
