/*
 * Two small stores searched from the front by user id: statuses kept as decimal text, and whole
 * friend entries. record() and add() overwrite an entry with the same id where it stands, so they
 * create no duplicates and keep the order; replace() takes the given list as it comes.
 */
#include "online/social_friends.h"

#include <algorithm>
#include <charconv>

namespace parvanta {

void FriendStatuses::record(const std::string& userId, int status) {
    const std::string text = std::to_string(status);
    for (Pair& pair : pairs_)
        if (pair.first == userId) {
            pair.second = text;
            return;
        }
    pairs_.emplace_back(userId, text);
}

int FriendStatuses::statusOf(const std::string& userId) const {
    for (const Pair& pair : pairs_)
        if (pair.first == userId) {
            int status = wire::kStatusOffline;
            // record() wrote this text with std::to_string, so it reads back as the same number.
            std::from_chars(pair.second.data(), pair.second.data() + pair.second.size(), status);
            return status;
        }
    return wire::kStatusOffline;
}

void FriendBook::replace(std::vector<wire::Friend> friends) {
    friends_ = std::move(friends);
    // An empty list counts as well: known() tells "no friends" from "not heard yet".
    known_ = true;
}

void FriendBook::add(const wire::Friend& peer) {
    for (wire::Friend& known : friends_)
        if (known.userId == peer.userId) {
            known = peer;
            return;
        }
    friends_.push_back(peer);
}

void FriendBook::remove(const std::string& userId) {
    friends_.erase(std::remove_if(friends_.begin(), friends_.end(),
                                  [&userId](const wire::Friend& f) { return f.userId == userId; }),
                   friends_.end());
}

bool FriendBook::setStatus(const std::string& userId, int status) {
    for (wire::Friend& known : friends_)
        if (known.userId == userId) {
            known.status = status;
            return true;
        }
    return false;
}

// The pointer leads into friends_, so adding, removing or replacing friends can invalidate it; use
// it at once.
const wire::Friend* FriendBook::find(const std::string& userId) const {
    for (const wire::Friend& known : friends_)
        if (known.userId == userId) return &known;
    return nullptr;
}

}  // namespace parvanta
