// What the device knows of its friends: the list the server last sent, kept
// up to date by its friendship and presence events, and the statuses of the
// users the server reported, as pairs of [user id, status in decimal] with at
// most one pair per user.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wire/social_messages.h"

namespace parvanta {

class FriendStatuses {
public:
    using Pair = std::pair<std::string, std::string>;  // user id, status in decimal

    // A known user's status is replaced; a new user's is appended.
    void record(const std::string& userId, int status);
    // The recorded status, or kStatusOffline for a user never reported.
    int statusOf(const std::string& userId) const;
    const std::vector<Pair>& pairs() const { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

class FriendBook {
public:
    // The server's whole list replaces what was known.
    void replace(std::vector<wire::Friend> friends);
    // A new friendship, or a known friend seen again under a newer nick.
    void add(const wire::Friend& peer);
    void remove(const std::string& userId);
    // False for a user who is not a friend.
    bool setStatus(const std::string& userId, int status);

    bool isFriend(const std::string& userId) const { return find(userId) != nullptr; }
    const wire::Friend* find(const std::string& userId) const;
    const std::vector<wire::Friend>& friends() const { return friends_; }
    // Whether the list was ever heard from the server on this run.
    bool known() const { return known_; }

private:
    std::vector<wire::Friend> friends_;
    bool known_ = false;
};

}  // namespace parvanta
