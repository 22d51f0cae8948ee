#include "room_quota.h"

namespace parvanta::server {

namespace {

template <class Map, class Key>
void decrement(Map& counts, const Key& key) {
    const auto it = counts.find(key);
    if (it == counts.end()) return;
    if (--it->second == 0) counts.erase(it);
}

}  // namespace

RoomQuota::Verdict RoomQuota::claim(PeerId creator, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rooms_ >= limits_.maxRooms) return Verdict::ServerFull;
    std::size_t& ofConnection = byConnection_[creator];
    if (ofConnection >= limits_.maxRoomsPerConnection) return Verdict::ConnectionFull;
    std::size_t& ofAddress = byAddress_[address];
    if (ofAddress >= limits_.maxRoomsPerAddress) {
        if (ofConnection == 0) byConnection_.erase(creator);
        return Verdict::AddressFull;
    }
    ++rooms_;
    ++ofConnection;
    ++ofAddress;
    return Verdict::Granted;
}

void RoomQuota::release(PeerId creator, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rooms_ > 0) --rooms_;
    decrement(byConnection_, creator);
    decrement(byAddress_, address);
}

std::size_t RoomQuota::rooms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rooms_;
}

}  // namespace parvanta::server
