// The room rules of parvanta-server without sockets: RoomService driven with
// its own clock, so TTLs are checked to the millisecond and nothing waits.
#include <gtest/gtest.h>

#include "log.h"
#include "wire/overloaded.h"
#include "room_service.h"

namespace parvanta::server {
namespace {

using namespace wire;
using namespace std::chrono_literals;

class RecordingPeer : public Peer {
public:
    void deliver(SharedFrame frame) override {
        const std::string text = frame->text();
        std::optional<ServerMessage> m = decodeServer(text);
        ASSERT_TRUE(m) << text;
        inbox.push_back(std::move(*m));
    }
    void disconnect(const std::string&) override { disconnected = true; }
    void seated(Ticket ticket, int strand, const std::string& room) override {
        notices.push_back({ticket, strand, room});
    }
    void playerChanged(const std::string& nick, const PropertyTable&) override { nickName = nick; }
    void strike(const std::string&) override { ++strikes; }
    void missedByName() override { ++misses; }

    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const ServerMessage& m : inbox)
            if (const T* hit = std::get_if<T>(&m)) out.push_back(*hit);
        return out;
    }
    template <class T>
    std::optional<T> last() const {
        const std::vector<T> found = all<T>();
        if (found.empty()) return std::nullopt;
        return found.back();
    }

    struct Notice {
        Ticket ticket;
        int strand;
        std::string room;
    };
    std::vector<ServerMessage> inbox;
    std::vector<Notice> notices;
    std::string nickName;
    int strikes = 0;
    int misses = 0;  // requests by name that found no room or seat
    bool disconnected = false;
};

// The matchmaker's side, kept here: what the strand listed, and the random
// joins it handed back.
class RecordingListing : public RoomListing {
public:
    void list(const RandomJoinCandidate& room) override { listed[room.room] = room; }
    void unlist(const std::string& room) override { listed.erase(room); }
    void retryRandom(Caller, JoinRequest request, Ticket ticket) override {
        retried.push_back(request.tried);
        retriedTickets.push_back(ticket);
    }

    std::map<std::string, RandomJoinCandidate> listed;
    std::vector<std::vector<std::string>> retried;
    std::vector<Ticket> retriedTickets;
};

class RoomRules : public ::testing::Test {
protected:
    RoomRules() { setLogLevel(LogLevel::Warn); }

    // A connection that said hello: its identity, as its session would pass it.
    RecordingPeer& join(PeerId id, const std::string& nick, const std::string& address = "10.0.0.1") {
        auto peer = std::make_shared<RecordingPeer>();
        peers[id] = peer;
        callers[id] = Caller{id, peer, "user-" + std::to_string(id), nick, {}, address};
        return *peer;
    }
    // What a session does with each request once the connection is greeted.
    void act(PeerId id, const ClientMessage& m) {
        using Kind = JoinRequest::Kind;
        const Caller& caller = callers.at(id);
        const Ticket ticket = ++lastTicket;
        std::visit(Overloaded{
                       [&](const CreateRoom& r) { service.join(caller, joinOf(Kind::Create, r.name, r.options), ticket, now); },
                       [&](const JoinRoom& r) { service.join(caller, joinOf(Kind::Join, r.name), ticket, now); },
                       [&](const JoinOrCreate& r) {
                           service.join(caller, joinOf(Kind::JoinOrCreate, r.name, r.options), ticket, now);
                       },
                       [&](const Rejoin& r) {
                           service.join(caller, joinOf(Kind::Rejoin, r.name, {}, r.seatToken), ticket, now);
                       },
                       [&](const LeaveRoom& r) { service.leave(caller, r.becomeInactive, ticket, now); },
                       [&](const SetRoom& r) { service.setRoom(id, r); },
                       [&](const SetPlayer& r) { service.setPlayer(id, r); },
                       [&](const Raise& r) { service.raise(id, r); },
                       [&](const auto&) { FAIL() << "not a room request"; },
                   },
                   m);
    }
    void joinCandidate(PeerId id, const std::string& room, std::vector<std::string> tried = {}) {
        JoinRequest request = joinOf(JoinRequest::Kind::Random, room);
        request.tried = std::move(tried);
        service.join(callers.at(id), request, ++lastTicket, now);
    }
    short failedCode(PeerId id) {
        const auto failed = peers[id]->last<OpFailed>();
        return failed ? failed->code : 0;
    }
    static RoomOptions options(int maxPlayers, int playerTtlMs, int emptyRoomTtlMs) {
        RoomOptions o;
        o.maxPlayers = maxPlayers;
        o.playerTtlMs = playerTtlMs;
        o.emptyRoomTtlMs = emptyRoomTtlMs;
        o.customProperties = {{"m", 1}};
        return o;
    }

    RoomQuota quota{RoomQuotaLimits{100, 2, 3}};
    RecordingListing listing;
    RoomService service{RoomStrandId{0, 1}, RoomServiceLimits{5000, 5000, 3}, quota, listing, 7};
    Clock::time_point now = Clock::time_point{} + 1h;
    std::map<PeerId, std::shared_ptr<RecordingPeer>> peers;
    std::map<PeerId, Caller> callers;
    Ticket lastTicket = 0;
};

TEST_F(RoomRules, JoinByNameFailsForMissingFullClosedAndTakenNames) {
    join(1, "Ana");
    join(2, "Bo");
    join(3, "Cy");
    act(1, CreateRoom{"HALL", options(2, 0, 0)});
    act(2, CreateRoom{"HALL", options(2, 0, 0)});
    EXPECT_EQ(failedCode(2), kGameIdAlreadyExists);
    act(2, JoinRoom{"NONE"});
    EXPECT_EQ(failedCode(2), kGameDoesNotExist);
    act(2, JoinOrCreate{"HALL", options(2, 0, 0)});
    ASSERT_TRUE(peers[2]->last<Joined>());
    EXPECT_FALSE(peers[2]->last<Joined>()->created);
    act(3, JoinRoom{"HALL"});
    EXPECT_EQ(failedCode(3), kGameFull);
    act(2, LeaveRoom{});
    act(1, SetRoom{false, std::nullopt, {}});
    act(3, JoinRoom{"HALL"});
    EXPECT_EQ(failedCode(3), kGameClosed);
    act(3, JoinOrCreate{"YARD", options(4, 0, 0)});
    ASSERT_TRUE(peers[3]->last<Joined>());
    EXPECT_TRUE(peers[3]->last<Joined>()->created);
    // What a guesser learns from: Bo's create of the taken HALL and his join
    // of NONE, and Cy's joinOrCreate that made YARD; Ana's create that made
    // its room (a private table) and a full or closed room are not misses.
    EXPECT_EQ(peers[1]->misses, 0);
    EXPECT_EQ(peers[2]->misses, 2);
    EXPECT_EQ(peers[3]->misses, 1);
}

TEST_F(RoomRules, InactiveSeatsLastExactlyTheirTtlAndKeepTheRoom) {
    join(1, "Ana");
    join(2, "Bo");
    act(1, CreateRoom{"HALL", options(4, 1000, 500)});
    act(2, JoinRoom{"HALL"});
    const std::string token = peers[2]->last<Joined>()->seatToken;
    service.disconnect(2, now);
    act(1, LeaveRoom{true});  // nobody active now: the room waits for its members
    EXPECT_EQ(service.stats().members, 2u);

    now += 999ms;
    service.sweep(now);
    EXPECT_EQ(service.stats().rooms, 1u);

    RecordingPeer& bo = join(4, "Bo");
    callers[4].userId = "user-2";  // the same player on a new connection
    act(4, Rejoin{"HALL", token});
    ASSERT_TRUE(bo.last<Joined>());
    EXPECT_EQ(bo.last<Joined>()->actorNumber, 2);
    // Back first with the old master inactive: the rejoiner is master, and
    // learns it from its room state rather than a switch.
    EXPECT_EQ(bo.last<Joined>()->room.masterActor, 2);
    EXPECT_FALSE(bo.last<MasterSwitched>());

    now += 1ms;  // Ana's seat, inactive since the start, runs out now
    service.sweep(now);
    EXPECT_EQ(service.stats().members, 1u);
    ASSERT_TRUE(bo.last<PlayerLeft>());
    EXPECT_EQ(bo.last<PlayerLeft>()->player.actorNumber, 1);
    EXPECT_FALSE(bo.last<PlayerLeft>()->player.isInactive);

    act(4, LeaveRoom{false});
    now += 499ms;
    service.sweep(now);
    EXPECT_EQ(service.stats().rooms, 1u);  // empty, kept for its empty-room TTL
    now += 1ms;
    service.sweep(now);
    EXPECT_EQ(service.stats().rooms, 0u);
}

TEST_F(RoomRules, RoomsWithoutPlayerTtlDropLeaversAtOnce) {
    join(1, "Ana");
    join(2, "Bo");
    act(1, CreateRoom{"HALL", options(4, 0, 0)});
    act(2, JoinRoom{"HALL"});
    act(2, LeaveRoom{true});
    ASSERT_TRUE(peers[1]->last<PlayerLeft>());
    EXPECT_FALSE(peers[1]->last<PlayerLeft>()->player.isInactive);
    act(1, LeaveRoom{true});
    EXPECT_EQ(service.stats().rooms, 0u);  // no members, no empty-room TTL: gone
}

TEST_F(RoomRules, EveryJoinOrLeaveIsAnsweredByOneSeatedNotice) {
    RecordingPeer& ana = join(1, "Ana");
    act(1, JoinRoom{"NONE"});         // ticket 1: refused, seated nowhere
    act(1, CreateRoom{"HALL", options(4, 0, 0)});  // 2: seated in HALL
    act(1, LeaveRoom{false});         // 3: nowhere again
    act(1, LeaveRoom{false});         // 4: in no room: an Error, still answered
    ASSERT_EQ(ana.notices.size(), 4u);
    for (std::size_t i = 0; i < ana.notices.size(); ++i) EXPECT_EQ(ana.notices[i].ticket, i + 1);
    EXPECT_EQ(ana.notices[0].strand, -1);
    EXPECT_EQ(ana.notices[1].strand, 0);
    EXPECT_EQ(ana.notices[1].room, "HALL");
    EXPECT_EQ(ana.notices[2].strand, -1);
    EXPECT_EQ(ana.notices[3].strand, -1);
    EXPECT_TRUE(ana.last<Error>());
}

TEST_F(RoomRules, LifetimesAreCutAndRoomCapsHoldPerConnectionAndAddress) {
    join(1, "Ana", "10.0.0.1");
    join(2, "Bo", "10.0.0.1");
    join(3, "Cy", "10.0.0.2");
    // A room asking to outlive everyone gets the server's longest lifetimes.
    act(1, CreateRoom{"A1", options(4, 1 << 30, 1 << 30)});
    act(1, LeaveRoom{false});
    now += 4999ms;
    service.sweep(now);
    EXPECT_EQ(service.stats().rooms, 1u);
    now += 1ms;
    service.sweep(now);
    EXPECT_EQ(service.stats().rooms, 0u);

    // Two rooms alive per connection, three per address (this quota's).
    for (const char* name : {"A1", "A2"}) {
        act(1, CreateRoom{name, options(4, 0, 60'000)});
        act(1, LeaveRoom{false});
    }
    act(1, CreateRoom{"A3", options(4, 0, 60'000)});
    EXPECT_EQ(failedCode(1), kOperationInvalid);
    EXPECT_EQ(peers[1]->strikes, 1);
    act(2, CreateRoom{"B1", options(4, 0, 60'000)});
    act(2, LeaveRoom{false});
    act(2, CreateRoom{"B2", options(4, 0, 60'000)});
    EXPECT_EQ(failedCode(2), kOperationInvalid);  // the address holds three
    act(3, CreateRoom{"C1", options(4, 0, 60'000)});
    EXPECT_TRUE(peers[3]->last<Joined>());  // another address is not held back
    // Expired rooms give their places back.
    now += 60'000ms;
    service.sweep(now);
    act(2, CreateRoom{"B2", options(4, 0, 60'000)});
    EXPECT_TRUE(peers[2]->last<Joined>());
}

TEST_F(RoomRules, RoomsAreListedForRandomJoinsWhileTheyHaveAPlace) {
    join(1, "Ana");
    join(2, "Bo");
    join(3, "Ana");
    act(1, CreateRoom{"HALL", options(2, 0, 0)});
    ASSERT_TRUE(listing.listed.count("HALL"));
    EXPECT_EQ(listing.listed["HALL"].freeSeats, 1);

    joinCandidate(3, "HALL");  // the nick is worn there: handed back to look again
    ASSERT_EQ(listing.retried.size(), 1u);
    EXPECT_EQ(listing.retried[0], std::vector<std::string>{"HALL"});
    EXPECT_EQ(listing.retriedTickets[0], lastTicket) << "the search goes on under the join's own ticket";
    EXPECT_TRUE(peers[3]->notices.empty());  // answered by whoever ends the search

    joinCandidate(2, "HALL");
    EXPECT_TRUE(peers[2]->last<Joined>());
    EXPECT_FALSE(listing.listed.count("HALL"));  // full
    act(2, LeaveRoom{false});
    EXPECT_TRUE(listing.listed.count("HALL"));
    act(1, SetRoom{false, std::nullopt, {}});
    EXPECT_FALSE(listing.listed.count("HALL"));  // closed

    joinCandidate(3, "GONE", {"X", "Y"});  // the last try: the search ends here
    EXPECT_EQ(failedCode(3), kNoRandomMatchFound);
    ASSERT_EQ(peers[3]->notices.size(), 1u);
    EXPECT_EQ(peers[3]->notices[0].strand, -1);
}

TEST_F(RoomRules, ATakenOverSeatTellsTheOldConnection) {
    RecordingPeer& first = join(1, "Ana");
    act(1, CreateRoom{"HALL", options(4, 10'000, 0)});
    const std::string token = first.last<Joined>()->seatToken;
    RecordingPeer& second = join(2, "Ana");
    callers[2].userId = callers[1].userId;
    act(2, Rejoin{"HALL", token});
    ASSERT_TRUE(second.last<Joined>());
    EXPECT_TRUE(first.last<LeftRoom>());
    ASSERT_EQ(first.notices.size(), 2u);
    EXPECT_EQ(first.notices[1].ticket, 0u);
    EXPECT_EQ(first.notices[1].room, "HALL");
    act(1, LeaveRoom{false});  // the old connection's leave, on its way meanwhile
    EXPECT_TRUE(first.last<Error>());
    EXPECT_EQ(service.stats().members, 1u);
}

}  // namespace
}  // namespace parvanta::server
