// The users subscribed on other processes, as their processes told over the
// social bus: by process (its origin id, renewed by each line it sends) and
// by user. A process that falls silent for longer than the renew time takes
// its users with it, so a process that stops (or is killed) leaves nobody
// online for long.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace parvanta::server {

class RemotePresence {
public:
    using Clock = std::chrono::steady_clock;

    // The origin is there now.
    void heard(const std::string& origin, Clock::time_point now);
    // The user's status on `origin`; SocialEvent::kGone removes it there.
    void setStatus(const std::string& origin, const std::string& user, int status, Clock::time_point now);
    // Whether the user has a subscribed connection on another process.
    bool isOnline(const std::string& user) const;
    // The highest of its statuses elsewhere; kStatusOffline when it has none.
    int statusOf(const std::string& user) const;
    // Drops the origins silent since `now - ttl`; the users they held.
    std::vector<std::string> dropSilent(Clock::time_point now, Clock::duration ttl);
    std::size_t users() const { return byUser_.size(); }
    std::size_t origins() const { return origins_.size(); }

private:
    struct Origin {
        Clock::time_point lastHeard{};
        std::unordered_set<std::string> users;
    };
    void forget(const std::string& origin, const std::string& user);

    std::unordered_map<std::string, Origin> origins_;
    std::unordered_map<std::string, std::unordered_map<std::string, int>> byUser_;  // user -> origin -> status
};

}  // namespace parvanta::server
