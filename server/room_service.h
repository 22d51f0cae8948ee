// The room service's rules: connections, the lobby, rooms, members, the
// master client and relayed events. Single-threaded by design: the server
// calls every method from one strand (the "lobby"), so no state here needs a
// lock. Nothing here knows about sockets; a connection is a Peer that frames
// are handed to, and time comes in as an argument so TTLs are exact.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include "identity_registry.h"
#include "platform/realtime_wire.h"

namespace parvanta::server {

using Clock = std::chrono::steady_clock;
using PeerId = std::uint64_t;

class Peer {
public:
    virtual ~Peer() = default;
    // Queues one encoded frame; called on the lobby strand, must not block.
    virtual void deliver(std::shared_ptr<const std::string> frame) = 0;
    // Asks the connection to close (after what is queued).
    virtual void disconnect(const std::string& reason) = 0;
    // Where the connection comes from, for log lines; empty when unknown.
    virtual std::string remoteAddress() const { return {}; }
};

struct RoomServiceLimits {
    std::size_t maxRooms = 10000;
    int joinsByNamePerWindow = 5;
    std::chrono::milliseconds joinByNameWindow{10000};
};

struct RoomServiceStats {
    std::size_t rooms = 0;
    std::size_t members = 0;  // active and inactive
    std::size_t clients = 0;
};

class RoomService {
public:
    explicit RoomService(IdentityRegistry& identities, RoomServiceLimits limits = {},
                         std::uint32_t seed = std::random_device{}());

    void connect(PeerId id, std::shared_ptr<Peer> peer);
    void handle(PeerId id, const wire::ClientMessage& message, Clock::time_point now);
    // The connection is gone: an inactive member where the room keeps them.
    void disconnect(PeerId id, Clock::time_point now);
    // Drops inactive members past their TTL and empty rooms past theirs.
    void sweep(Clock::time_point now);
    // Every connection, for a shutdown.
    void disconnectAll(const std::string& reason);

    RoomServiceStats stats() const;

private:
    struct Member {
        int actor = 0;
        PeerId peer = 0;  // 0 while inactive
        std::string userId;
        std::string nickName;
        PropertyTable properties;
        bool inactive = false;
        Clock::time_point inactiveSince{};
        std::string seatToken;
    };
    struct Room {
        std::string name;
        RoomOptions options;
        PropertyTable properties;
        std::uint64_t createdSeq = 0;
        int nextActor = 1;
        int masterActor = 0;
        std::map<int, Member> members;  // by actor number: lowest first
        Clock::time_point emptySince{};
        int activeCount() const;
    };
    struct Client {
        std::shared_ptr<Peer> peer;
        bool greeted = false;
        std::string userId;
        std::string nickName;
        PropertyTable properties;
        std::string room;  // empty: not in a room
        int actor = 0;
        std::deque<Clock::time_point> joinsByName;
    };

    void send(PeerId id, const wire::ServerMessage& message);
    void sendToRoom(const Room& room, const wire::ServerMessage& message, int exceptActor = 0);
    void fail(PeerId id, wire::FailedOp op, short code, const std::string& why);

    void onHello(PeerId id, Client& client, const wire::Hello& m);
    void onJoinRandom(PeerId id, Client& client, const wire::JoinRandom& m, Clock::time_point now);
    void onCreate(PeerId id, Client& client, const std::string& name, const RoomOptions& options,
                  wire::FailedOp op, Clock::time_point now);
    void onJoinByName(PeerId id, Client& client, const std::string& name, wire::FailedOp op,
                      const RoomOptions* createWith, const std::string* seatToken, Clock::time_point now);
    void onLeave(PeerId id, Client& client, bool becomeInactive, Clock::time_point now);
    void onSetRoom(PeerId id, Client& client, const wire::SetRoom& m);
    void onSetPlayer(PeerId id, Client& client, const wire::SetPlayer& m);
    void onRaise(Client& client, const wire::Raise& m);

    bool nickRefused(const Room* room, const std::string& nick, const std::string& userId, std::string& why) const;
    static bool nameRefused(const std::string& name, std::string& why);
    bool overJoinRate(Client& client, Clock::time_point now);
    void enter(PeerId id, Client& client, Room& room, bool created, wire::FailedOp op, Clock::time_point now);
    void rejoin(PeerId id, Client& client, Room& room, Member& member);
    // Detaches the client from its room: leaves for good or stays inactive.
    void detach(Client& client, bool becomeInactive, Clock::time_point now);
    void updateMaster(Room& room, int joiningActor = 0);
    bool expired(const Room& room, const Member& member, Clock::time_point now) const;
    std::string freshRoomName();
    static std::string freshSeatToken();
    // Whether the whole room still goes out in one frame (a Joined).
    bool fitsInFrame(const Room& room) const;
    RealtimePlayer playerOf(const Member& member) const;
    RoomState stateOf(const Room& room) const;

    IdentityRegistry& identities_;  // thread-safe: may be asked from any strand
    RoomServiceLimits limits_;
    std::mt19937 random_;
    std::uint64_t roomSeq_ = 0;
    std::unordered_map<PeerId, Client> clients_;
    std::map<std::string, Room> rooms_;
};

}  // namespace parvanta::server
