/*
 * Keeps friendships and waiting friend requests in memory. A friendship is stored under both
 * users, so either side's lookup finds it, and requests are grouped by receiver. Expiry is judged
 * against the time the caller passes in. Nothing here locks, so calls must not overlap.
 */
#include "social_friend_graph.h"

#include <algorithm>

namespace parvanta::server {

void FriendGraph::load(const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [a, b] : pairs) add(a, b);
}

bool FriendGraph::areFriends(const std::string& a, const std::string& b) const {
    const auto it = friends_.find(a);
    return it != friends_.end() && it->second.contains(b);
}

std::size_t FriendGraph::countOf(const std::string& user) const { return friendsOf(user).size(); }

// The reference points into the graph, and removing the user's last friend destroys that set.
const std::unordered_set<std::string>& FriendGraph::friendsOf(const std::string& user) const {
    static const std::unordered_set<std::string> none;
    const auto it = friends_.find(user);
    return it == friends_.end() ? none : it->second;
}

void FriendGraph::add(const std::string& a, const std::string& b) {
    friends_[a].insert(b);
    friends_[b].insert(a);
}

void FriendGraph::remove(const std::string& a, const std::string& b) {
    // Pointers avoid copying the names. A set left empty is erased, so users without friends take
    // no entry.
    for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const auto it = friends_.find(*one);
        if (it == friends_.end()) continue;
        it->second.erase(*other);
        if (it->second.empty()) friends_.erase(it);
    }
}

// A repeated request only renews its expiry, even when the list is full. With a bound of 2 and two
// waiting, a third sender is refused. Expired requests count until they are taken or dropped.
bool FriendGraph::addRequest(const std::string& from, const std::string& to, Clock::time_point expires,
                             std::size_t mostPerReceiver) {
    std::vector<Request>& waiting = requestsTo_[to];
    const auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Request& r) { return r.from == from; });
    if (same != waiting.end()) {
        same->expires = expires;
        return true;
    }
    if (waiting.size() >= mostPerReceiver) return false;
    waiting.push_back(Request{from, expires});
    return true;
}

bool FriendGraph::takeRequest(const std::string& from, const std::string& to, Clock::time_point now) {
    const auto it = requestsTo_.find(to);
    if (it == requestsTo_.end()) return false;
    std::vector<Request>& waiting = it->second;
    const auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Request& r) { return r.from == from; });
    if (same == waiting.end()) return false;
    // Read before the erase, which invalidates `same`. An expired request is removed too, but
    // reported as false; one expiring exactly now has expired, as in dropExpired.
    const bool current = now < same->expires;
    waiting.erase(same);
    if (waiting.empty()) requestsTo_.erase(it);
    return current;
}

void FriendGraph::dropExpired(Clock::time_point now) {
    for (auto it = requestsTo_.begin(); it != requestsTo_.end();) {
        std::erase_if(it->second, [&](const Request& r) { return now >= r.expires; });
        it = it->second.empty() ? requestsTo_.erase(it) : std::next(it);
    }
}

std::size_t FriendGraph::requestsWaiting() const {
    std::size_t count = 0;
    for (const auto& [to, waiting] : requestsTo_) count += waiting.size();
    return count;
}

}  // namespace parvanta::server
