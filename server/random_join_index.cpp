/*
 * Finds a room for a random join by keeping each listed room in several ordered buckets and
 * scanning only the smallest one that fits. The room map holds the current state, while the
 * buckets hold just creation number and name, so both must change together: list and unlist remove
 * a room's old bucket entries before dropping its record. Taking a room lowers its free seats
 * until it is listed again.
 */
#include "random_join_index.h"

#include <algorithm>

namespace parvanta::server {

namespace {

// The leading letter keeps the number 5 ("i5") and the string "5" ("s5") in different buckets.
std::string valueText(const PropertyValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return "i" + std::to_string(*number);
    return "s" + std::get<std::string>(value);
}

bool holdsAll(const PropertyTable& properties, const PropertyTable& expected) {
    return std::all_of(expected.begin(), expected.end(), [&](const auto& wanted) {
        const auto it = properties.find(wanted.first);
        return it != properties.end() && it->second == wanted.second;
    });
}

}  // namespace

std::string RandomJoinIndex::bucketKey(int maxPlayers, const std::string* key, const PropertyValue* value) {
    std::string out = std::to_string(maxPlayers);
    if (key) out += '\x1f' + *key + '\x1f' + valueText(*value);
    return out;
}

std::vector<std::string> RandomJoinIndex::bucketKeys(const RandomJoinCandidate& room) {
    std::vector<std::string> keys;
    // A room for 4 with two properties gets six keys: three under 4 and three under 0, the count
    // used by joins that accept any size.
    for (const int count : {room.maxPlayers, 0}) {
        keys.push_back(bucketKey(count, nullptr, nullptr));
        for (const auto& [key, value] : room.properties) keys.push_back(bucketKey(count, &key, &value));
        if (room.maxPlayers == 0) break;  // "any count" is its own count
    }
    return keys;
}

void RandomJoinIndex::unbucket(const RandomJoinCandidate& room) {
    for (const std::string& key : bucketKeys(room)) {
        const auto it = buckets_.find(key);
        if (it == buckets_.end()) continue;
        it->second.erase({room.createdSeq, room.room});
        if (it->second.empty()) buckets_.erase(it);
    }
}

void RandomJoinIndex::list(const RandomJoinCandidate& room) {
    const auto it = rooms_.find(room.room);
    if (it != rooms_.end()) {
        // Free seats are not part of any bucket key, so a change in them alone skips the
        // rebucketing. The new number replaces the old one, including any seat held by take.
        const bool samePlace = it->second.maxPlayers == room.maxPlayers && it->second.properties == room.properties;
        if (samePlace) {
            it->second.freeSeats = room.freeSeats;
            return;
        }
        // The keys must come from the stored record, because the new properties would not lead to
        // the old buckets.
        unbucket(it->second);
        rooms_.erase(it);
    }
    for (const std::string& key : bucketKeys(room)) buckets_[key].insert({room.createdSeq, room.room});
    rooms_.emplace(room.room, room);
}

void RandomJoinIndex::unlist(const std::string& room) {
    const auto it = rooms_.find(room);
    if (it == rooms_.end()) return;
    unbucket(it->second);
    rooms_.erase(it);
}

std::optional<RandomJoinCandidate> RandomJoinIndex::take(const PropertyTable& expected, int maxPlayers,
                                                         const std::vector<std::string>& skip) {
    const Bucket* smallest = nullptr;
    const auto consider = [&](const std::string& key) {
        const auto it = buckets_.find(key);
        const Bucket* bucket = it == buckets_.end() ? nullptr : &it->second;
        // A missing bucket makes take return at once, since no listed room can then match.
        if (!smallest || !bucket || bucket->size() < smallest->size()) smallest = bucket;
        return bucket != nullptr;
    };
    const int count = std::max(maxPlayers, 0);
    if (expected.empty() && !consider(bucketKey(count, nullptr, nullptr))) return std::nullopt;
    for (const auto& [key, value] : expected)
        if (!consider(bucketKey(count, &key, &value))) return std::nullopt;  // no room has this one
    if (!smallest) return std::nullopt;
    for (const auto& [created, name] : *smallest) {
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        RandomJoinCandidate& room = rooms_.at(name);
        // The chosen bucket vouches for one expected property at most, so the rest are checked
        // here. Zero seats means full; a negative count passes and is never lowered.
        if (room.freeSeats == 0 || !holdsAll(room.properties, expected)) continue;
        if (room.freeSeats > 0) --room.freeSeats;  // held until the strand says how it went
        return room;
    }
    return std::nullopt;
}

}  // namespace parvanta::server
