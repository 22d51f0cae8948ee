// Who is whose friend, and the friend requests waiting for an answer: the
// social strand's copy of the stored friendships (each pair in both users'
// sets) and the requests, which live in memory only, for minutes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace parvanta::server {

class FriendGraph {
public:
    using Clock = std::chrono::steady_clock;

    void load(const std::vector<std::pair<std::string, std::string>>& pairs);

    bool areFriends(const std::string& a, const std::string& b) const;
    std::size_t countOf(const std::string& user) const;
    // The user's friends; empty for a user with none.
    const std::unordered_set<std::string>& friendsOf(const std::string& user) const;
    void add(const std::string& a, const std::string& b);
    void remove(const std::string& a, const std::string& b);

    // Records (or renews) a request from `from` to `to`, good until
    // `expires`; false when `to` already holds `mostPerReceiver` others.
    bool addRequest(const std::string& from, const std::string& to, Clock::time_point expires,
                    std::size_t mostPerReceiver);
    // Removes the request from `from` to `to`; true when one was there and
    // had not expired.
    bool takeRequest(const std::string& from, const std::string& to, Clock::time_point now);
    void dropExpired(Clock::time_point now);
    std::size_t requestsWaiting() const;

private:
    struct Request {
        std::string from;
        Clock::time_point expires;
    };
    std::unordered_map<std::string, std::unordered_set<std::string>> friends_;
    std::unordered_map<std::string, std::vector<Request>> requestsTo_;  // by receiver
};

}  // namespace parvanta::server
