// Caps on rooms, overall, per creating connection and per creating address,
// shared by every room strand: room creation is rare, so a mutex is cheap
// here and keeps the count exact across strands.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "room_types.h"

namespace parvanta::server {

struct RoomQuotaLimits {
    std::size_t maxRooms = 10000;
    std::size_t maxRoomsPerConnection = 4;
    std::size_t maxRoomsPerAddress = 64;
};

class RoomQuota {
public:
    enum class Verdict { Granted, ServerFull, ConnectionFull, AddressFull };

    explicit RoomQuota(RoomQuotaLimits limits = {}) : limits_(limits) {}

    // A place for one more room made by `creator` from `address`.
    Verdict claim(PeerId creator, const std::string& address);
    // The room that claim was for is gone.
    void release(PeerId creator, const std::string& address);
    std::size_t rooms() const;

private:
    const RoomQuotaLimits limits_;
    mutable std::mutex mutex_;
    std::size_t rooms_ = 0;
    std::unordered_map<PeerId, std::size_t> byConnection_;
    std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace parvanta::server
