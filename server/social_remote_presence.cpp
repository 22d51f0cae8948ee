/*
 * Tracks who is online on other processes in two tables that mirror each other: origins_ lists the
 * users of each process, byUser_ the status each process gave a user. setStatus fills both and
 * forget takes the user out of both. A user with no origin left is removed from byUser_, so
 * isOnline needs only the key.
 */
#include "social_remote_presence.h"

#include <algorithm>

#include "social_event.h"
#include "wire/social_messages.h"

namespace parvanta::server {

void RemotePresence::heard(const std::string& origin, Clock::time_point now) { origins_[origin].lastHeard = now; }

void RemotePresence::setStatus(const std::string& origin, const std::string& user, int status, Clock::time_point now) {
    heard(origin, now);
    if (status == SocialEvent::kGone) return forget(origin, user);
    origins_[origin].users.insert(user);
    byUser_[user][origin] = status;
}

void RemotePresence::forget(const std::string& origin, const std::string& user) {
    if (const auto o = origins_.find(origin); o != origins_.end()) o->second.users.erase(user);
    const auto u = byUser_.find(user);
    if (u == byUser_.end()) return;
    u->second.erase(origin);
    if (u->second.empty()) byUser_.erase(u);
}

bool RemotePresence::isOnline(const std::string& user) const { return byUser_.contains(user); }

int RemotePresence::statusOf(const std::string& user) const {
    const auto u = byUser_.find(user);
    if (u == byUser_.end()) return wire::kStatusOffline;
    int best = wire::kStatusOffline;
    for (const auto& [origin, status] : u->second) best = std::max(best, status);
    return best;
}

std::vector<std::string> RemotePresence::dropSilent(Clock::time_point now, Clock::duration ttl) {
    std::vector<std::string> left;
    for (auto it = origins_.begin(); it != origins_.end();) {
        // An origin heard exactly ttl ago is still kept.
        if (now - it->second.lastHeard <= ttl) {
            ++it;
            continue;
        }
        const std::string origin = it->first;
        // A copy, because forget erases from the very set that would be walked.
        const std::vector<std::string> users(it->second.users.begin(), it->second.users.end());
        for (const std::string& user : users) forget(origin, user);
        // A user returned here may still be online through another origin.
        left.insert(left.end(), users.begin(), users.end());
        it = origins_.erase(it);
    }
    return left;
}

}  // namespace parvanta::server
