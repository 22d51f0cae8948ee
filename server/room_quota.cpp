/*
 * Counts rooms against the caps as they are made and given back. A claim tests each cap first and
 * only then raises all four counters under one lock, so a refusal changes nothing. Each granted
 * claim needs one release with the same creator and address, since those are the keys that are
 * lowered again.
 */
#include "room_quota.h"

namespace parvanta::server {

namespace {

template <class Map, class Key>
std::size_t countOf(const Map& counts, const Key& key) {
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

template <class Map, class Key>
void decrement(Map& counts, const Key& key) {
    const auto it = counts.find(key);
    if (it == counts.end()) return;
    // An entry leaves the map at zero, so byPrefix_.size() counts just the networks that hold
    // rooms, which the fair share divides by.
    if (--it->second == 0) counts.erase(it);
}

}  // namespace

RoomQuota::Verdict RoomQuota::claim(PeerId creator, const std::string& address) {
    const NetworkOrigin origin = networkOriginOf(address);
    std::lock_guard<std::mutex> lock(mutex_);
    if (rooms_ >= limits_.maxRooms) return Verdict::ServerFull;
    if (countOf(byConnection_, creator) >= limits_.maxRoomsPerConnection) return Verdict::ConnectionFull;
    if (countOf(byAddress_, origin.address) >= limits_.maxRoomsPerAddress) return Verdict::AddressFull;
    const std::size_t ofPrefix = countOf(byPrefix_, origin.prefix);
    if (ofPrefix >= limits_.maxRoomsPerPrefix) return Verdict::PrefixFull;
    if (overFairShare(origin.prefix, ofPrefix)) return Verdict::OverFairShare;
    ++rooms_;
    ++byConnection_[creator];
    ++byAddress_[origin.address];
    ++byPrefix_[origin.prefix];
    return Verdict::Granted;
}

bool RoomQuota::overFairShare(const std::string& prefix, std::size_t held) const {
    if (rooms_ * 100 < limits_.maxRooms * limits_.nearFullPercent) return false;
    const std::size_t prefixes = byPrefix_.size() + (byPrefix_.count(prefix) ? 0 : 1);
    // With 10000 places, 49 prefixes holding rooms and a new one asking, the share is 10000 / 50 =
    // 200. The asker counts as one, so the divisor is at least 1.
    return held >= limits_.maxRooms / prefixes;
}

void RoomQuota::release(PeerId creator, const std::string& address) {
    const NetworkOrigin origin = networkOriginOf(address);
    std::lock_guard<std::mutex> lock(mutex_);
    if (rooms_ > 0) --rooms_;
    decrement(byConnection_, creator);
    decrement(byAddress_, origin.address);
    decrement(byPrefix_, origin.prefix);
}

std::size_t RoomQuota::rooms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rooms_;
}

}  // namespace parvanta::server
