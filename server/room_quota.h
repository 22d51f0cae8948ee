// Caps on rooms: overall, per creating connection, per creating address and
// per creating network prefix (an IPv4 /24, an IPv6 /64), shared by every
// room strand: room creation is rare, so a mutex is cheap here and keeps the
// count exact across strands.
//
// Once the table is nearly full its last places go to networks holding few
// rooms: a prefix holding its fair share (the table's size over the number
// of prefixes holding rooms, the asking one counted) or more is refused, so
// whoever filled the table from a few networks cannot also take the rest.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "network_prefix.h"
#include "room_types.h"

namespace parvanta::server {

struct RoomQuotaLimits {
    std::size_t maxRooms = 10000;
    std::size_t maxRoomsPerConnection = 4;
    std::size_t maxRoomsPerAddress = 64;
    std::size_t maxRoomsPerPrefix = 256;
    // From this share of maxRooms on (in percent), a prefix holding its fair share is refused.
    std::size_t nearFullPercent = 90;
};

class RoomQuota {
public:
    enum class Verdict { Granted, ServerFull, ConnectionFull, AddressFull, PrefixFull, OverFairShare };

    explicit RoomQuota(RoomQuotaLimits limits = {}) : limits_(limits) {}

    // A place for one more room made by `creator` from `address`.
    Verdict claim(PeerId creator, const std::string& address);
    // The room that claim was for is gone.
    void release(PeerId creator, const std::string& address);
    std::size_t rooms() const;

private:
    bool overFairShare(const std::string& prefix, std::size_t held) const;  // with mutex_ held

    const RoomQuotaLimits limits_;
    mutable std::mutex mutex_;
    std::size_t rooms_ = 0;
    std::unordered_map<PeerId, std::size_t> byConnection_;
    std::unordered_map<std::string, std::size_t> byAddress_;
    std::unordered_map<std::string, std::size_t> byPrefix_;
};

}  // namespace parvanta::server
