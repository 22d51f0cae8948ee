// The rooms of one strand: members, the master client, relayed events,
// time-to-live. Single-threaded by design: the server runs several of these,
// each on its own strand and owning the rooms whose names hash to it, so no
// state here needs a lock and two strands never share a room.
//
// Nothing here knows about sockets. A connection is a Peer that frames are
// handed to; who it is arrives with each request that seats it (a Caller);
// time comes in as an argument so TTLs are exact. Requests that seat or
// unseat a connection carry a ticket, and exactly one `seated` notice
// answers each, after the frames of that answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "wire/realtime_codec.h"
#include "outbound_frame.h"
#include "room_quota.h"
#include "room_types.h"

namespace parvanta::server {

using Clock = std::chrono::steady_clock;

class Peer {
public:
    virtual ~Peer() = default;
    // Queues one encoded frame, shared with the other connections it goes
    // to; called on a room strand, must not block.
    virtual void deliver(SharedFrame frame) = 0;
    // Asks the connection to close (after what is queued).
    virtual void disconnect(const std::string& reason) = 0;
    // Where the connection sits now: `strand` -1 for nowhere. `ticket` names
    // the request this answers, 0 when the rooms moved it on their own (its
    // seat was taken over from another connection).
    virtual void seated(Ticket ticket, int strand, const std::string& room) = 0;
    // The room took a nick or properties the connection asked for.
    virtual void playerChanged(const std::string& nickName, const PropertyTable& properties) = 0;
    // A refusal only a misbehaving client earns: counted like a malformed frame.
    virtual void strike(const std::string& why) = 0;
    // A request by name found no room, or no seat, by that name (a created
    // room included: the name was free): counted against the network.
    virtual void missedByName() = 0;
};

// Who asks: the connection's identity as its session knows it.
struct Caller {
    PeerId id = 0;
    std::shared_ptr<Peer> peer;
    std::string userId;
    std::string nickName;
    PropertyTable properties;
    std::string address;
};

struct JoinRequest {
    enum class Kind { Create, Join, JoinOrCreate, Rejoin, Random };
    Kind kind = Kind::Join;
    std::string name;  // Create: empty lets the server name it; Random: the candidate
    RoomOptions options;
    std::string seatToken;
    wire::JoinRandom random;          // Random: what was asked for
    std::vector<std::string> tried;   // Random: candidates that had no place
};

inline JoinRequest joinOf(JoinRequest::Kind kind, std::string name = {}, RoomOptions options = {},
                          std::string seatToken = {}) {
    JoinRequest request;
    request.kind = kind;
    request.name = std::move(name);
    request.options = std::move(options);
    request.seatToken = std::move(seatToken);
    return request;
}

// Where a strand's rooms are offered to random joins (the matchmaker).
class RoomListing {
public:
    virtual ~RoomListing() = default;
    virtual void list(const RandomJoinCandidate& room) = 0;
    virtual void unlist(const std::string& room) = 0;
    // A random join whose candidate had no place for it after all.
    virtual void retryRandom(Caller caller, JoinRequest request, Ticket ticket) = 0;
    // A room made on this strand, and one gone: the shared directory's
    // business when several processes share rooms, nobody's otherwise.
    virtual void held(const std::string& room) { (void)room; }
    virtual void released(const std::string& room) { (void)room; }
};

struct RoomServiceLimits {
    // Lifetimes a client may ask for are cut to these: a room or seat that
    // outlives every player holds a place under the room caps for nothing.
    int maxPlayerTtlMs = 120'000;
    int maxEmptyRoomTtlMs = 120'000;
    // Random joins look at this many candidates before giving up.
    std::size_t randomJoinTries = 4;
};

struct RoomServiceStats {
    std::size_t rooms = 0;
    std::size_t members = 0;  // active and inactive
};

class RoomService {
public:
    RoomService(RoomStrandId strand, RoomServiceLimits limits, RoomQuota& quota, RoomListing& listing,
                std::uint32_t seed = std::random_device{}());

    void join(const Caller& caller, const JoinRequest& request, Ticket ticket, Clock::time_point now);
    void leave(const Caller& caller, bool becomeInactive, Ticket ticket, Clock::time_point now);
    void setRoom(PeerId id, const wire::SetRoom& m);
    void setPlayer(PeerId id, const wire::SetPlayer& m);
    // Takes the message: its payload moves on into the relayed event.
    void raise(PeerId id, wire::Raise m);
    // The connection is gone: an inactive member where the room keeps them.
    void disconnect(PeerId id, Clock::time_point now);
    // Drops inactive members past their TTL and empty rooms past theirs.
    void sweep(Clock::time_point now);

    RoomServiceStats stats() const;

private:
    struct Member {
        int actor = 0;
        PeerId peer = 0;  // 0 while inactive
        Peer* seated = nullptr;  // the connection of seats_[peer], null while inactive: one lookup less per frame relayed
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
        PeerId creator = 0;
        std::string creatorAddress;
        int nextActor = 1;
        int masterActor = 0;
        std::map<int, Member> members;  // by actor number: lowest first
        Clock::time_point emptySince{};
        int activeCount() const;
    };
    // A connection seated in one of this strand's rooms. A room is erased
    // only once no seat is in it, and a map's node stays where it is, so
    // `at` holds for the seat's life: a relayed frame finds its room
    // without a lookup by name.
    struct Seat {
        std::shared_ptr<Peer> peer;
        std::string room;
        int actor = 0;
        std::string userId;
        Room* at = nullptr;
    };
    using Rooms = std::map<std::string, Room>;

    void send(Peer& peer, const wire::ServerMessage& message);
    void send(PeerId id, const wire::ServerMessage& message);
    void sendToRoom(const Room& room, const wire::ServerMessage& message, int exceptActor = 0);
    void fail(const Caller& caller, wire::FailedOp op, short code, const std::string& why);
    // An Error for a request only a misbehaving client makes, and a strike.
    void refuse(PeerId id, const std::string& why);

    void tryJoin(const Caller& caller, const JoinRequest& request, Clock::time_point now);
    void onCreate(const Caller& caller, const std::string& name, const RoomOptions& options, wire::FailedOp op,
                  Clock::time_point now);
    void onJoinByName(const Caller& caller, const JoinRequest& request, wire::FailedOp op, Clock::time_point now);
    // False when the candidate had no place: the caller looks elsewhere.
    bool onJoinCandidate(const Caller& caller, const JoinRequest& request, Ticket ticket);

    bool nickRefused(const Room* room, const std::string& nick, const std::string& userId, std::string& why) const;
    void enter(const Caller& caller, Room& room, bool created, wire::FailedOp op);
    void rejoin(const Caller& caller, Room& room, Member& member);
    // Detaches the seat from its room: leaves for good or stays inactive.
    void detach(PeerId id, bool becomeInactive, Clock::time_point now);
    void updateMaster(Room& room, int joiningActor = 0);
    bool expired(const Room& room, const Member& member, Clock::time_point now) const;
    Rooms::iterator eraseRoom(Rooms::iterator room);
    // Offers the room to random joins, or withdraws it, as it stands now.
    void publish(const Room& room);
    std::string freshRoomName();
    static std::string freshSeatToken();
    bool fitsInFrame(const Room& room) const;
    RealtimePlayer playerOf(const Member& member) const;
    RoomState stateOf(const Room& room) const;

    const RoomStrandId strand_;
    const RoomServiceLimits limits_;
    RoomQuota& quota_;
    RoomListing& listing_;
    std::mt19937 random_;
    std::unordered_map<PeerId, Seat> seats_;
    Rooms rooms_;
};

}  // namespace parvanta::server
