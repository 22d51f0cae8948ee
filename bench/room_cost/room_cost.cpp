// parvanta-room-cost: what one room costs the server in memory, measured on
// the real room rules (RoomService) with no sockets: N rooms of one shape
// are made and the growth of the resident set is divided by N. The shapes
// run from an ordinary table to the costliest room a client can make, one
// whose state fills the largest frame; the server sizes its room table by
// that last figure (room_table_size.h). Run by hand:
//   build/server/parvanta-room-cost [rooms per shape, default 500]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "log.h"
#include "room_service.h"
#include "room_table_size.h"

namespace parvanta::server {
namespace {

class SilentPeer final : public Peer {
public:
    void deliver(SharedFrame) override {}
    void disconnect(const std::string&) override {}
    void seated(Ticket, int strand, const std::string&) override { seated_ = strand >= 0; }
    void playerChanged(const std::string&, const PropertyTable&) override {}
    void strike(const std::string&) override {}
    void missedByName() override {}
    bool seated_ = false;
};

class SilentListing final : public RoomListing {
public:
    void list(const RandomJoinCandidate&) override {}
    void unlist(const std::string&) override {}
    void retryRandom(Caller, JoinRequest, Ticket) override {}
};

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Shape {
    const char* name;
    int roomTextBytes;     // each of the room's 32 properties holds this much text; 0: one small property
    int memberProperties;  // each member's small properties
    bool fillWithMembers;  // members join until the room's state fills a frame
};

PropertyTable smallProperties(int count) {
    PropertyTable table;
    for (int i = 0; i < count; ++i) table["p" + std::to_string(i)] = i;
    return table;
}

// Rooms of one shape, each kept by inactive members as a client leaving
// them would; the bytes each costs.
long measure(const Shape& shape, int rooms) {
    RoomQuota quota(RoomQuotaLimits{100'000'000, 100'000'000, 100'000'000, 100'000'000});
    SilentListing listing;
    auto service = std::make_unique<RoomService>(RoomStrandId{0, 1}, RoomServiceLimits{120'000, 120'000, 4}, quota, listing, 1);
    const long before = residentBytes();
    const auto now = Clock::now();
    PeerId nextPeer = 1;
    for (int r = 0; r < rooms; ++r) {
        RoomOptions options;
        options.maxPlayers = 0;
        options.playerTtlMs = 120'000;
        options.emptyRoomTtlMs = 120'000;
        if (shape.roomTextBytes > 0)
            for (int i = 0; i < 32; ++i) options.customProperties["r" + std::to_string(i)] = std::string(shape.roomTextBytes, 'x');
        else
            options.customProperties = {{"m", 1}};
        const std::string name = "R" + std::to_string(r);
        for (int member = 0;; ++member) {
            auto peer = std::make_shared<SilentPeer>();
            const PeerId id = nextPeer++;
            Caller caller{id, peer, "u" + std::to_string(id), "N" + std::to_string(id), smallProperties(shape.memberProperties),
                          "10.0.0.1"};
            service->join(caller, joinOf(member == 0 ? JoinRequest::Kind::Create : JoinRequest::Kind::Join, name, options), 1, now);
            if (!peer->seated_) break;
            service->disconnect(id, now);  // an inactive member: the room keeps him
            if (!shape.fillWithMembers) break;
        }
    }
    const long grown = residentBytes() - before;
    std::printf("%-34s rooms=%d members=%zu bytes_per_room=%ld\n", shape.name, rooms, service->stats().members, grown / rooms);
    return grown / rooms;
}

}  // namespace
}  // namespace parvanta::server

int main(int argc, char** argv) {
    using namespace parvanta::server;
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 500;
    setLogLevel(LogLevel::Warn);  // a line per room would be most of the work
    const Shape shapes[] = {
        {"one member, one property", 0, 2, false},
        {"room properties filling a frame", 480, 0, false},
        {"members without properties", 0, 0, true},
        {"members of 32 properties each", 0, 32, true},
    };
    long costliest = 0;
    for (const Shape& shape : shapes) costliest = std::max(costliest, measure(shape, rooms));
    std::printf("costliest=%ld assumed=%zu\n", costliest, kRoomCostBytes);
    return 0;
}
