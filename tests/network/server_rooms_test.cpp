// The room rules of parvanta-server without sockets: RoomService driven with
// its own clock, so TTLs are checked to the millisecond and nothing waits.
#include <gtest/gtest.h>

#include "log.h"
#include "room_service.h"

namespace parvanta::server {
namespace {

using namespace wire;
using namespace std::chrono_literals;

class RecordingPeer : public Peer {
public:
    void deliver(std::shared_ptr<const std::string> frame) override {
        std::optional<ServerMessage> m = decodeServer(*frame);
        ASSERT_TRUE(m) << *frame;
        inbox.push_back(std::move(*m));
    }
    void disconnect(const std::string&) override { disconnected = true; }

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

    std::vector<ServerMessage> inbox;
    bool disconnected = false;
};

class RoomRules : public ::testing::Test {
protected:
    RoomRules() { setLogLevel(LogLevel::Warn); }

    RecordingPeer& join(PeerId id, const std::string& nick) {
        auto peer = std::make_shared<RecordingPeer>();
        peers[id] = peer;
        service.connect(id, peer);
        service.handle(id, Hello{kProtocolVersion, "user-" + std::to_string(id), nick, "1", {}}, now);
        return *peer;
    }
    void act(PeerId id, const ClientMessage& m) { service.handle(id, m, now); }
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

    IdentityRegistry identities;
    RoomService service{identities, RoomServiceLimits{}, 7};
    Clock::time_point now = Clock::time_point{} + 1h;
    std::map<PeerId, std::shared_ptr<RecordingPeer>> peers;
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
    join(3, "Bo");
    service.handle(3, Hello{}, now);  // a second hello is refused and changes nothing
    EXPECT_TRUE(peers[3]->last<Error>());

    auto bo = std::make_shared<RecordingPeer>();
    service.connect(4, bo);
    service.handle(4, Hello{kProtocolVersion, "user-2", "Bo", "1", {}}, now);
    service.handle(4, Rejoin{"HALL", token}, now);
    ASSERT_TRUE(bo->last<Joined>());
    EXPECT_EQ(bo->last<Joined>()->actorNumber, 2);
    // Back first with the old master inactive: the rejoiner is master, and
    // learns it from its room state rather than a switch.
    EXPECT_EQ(bo->last<Joined>()->room.masterActor, 2);
    EXPECT_FALSE(bo->last<MasterSwitched>());

    now += 1ms;  // Ana's seat, inactive since the start, runs out now
    service.sweep(now);
    EXPECT_EQ(service.stats().members, 1u);
    ASSERT_TRUE(bo->last<PlayerLeft>());
    EXPECT_EQ(bo->last<PlayerLeft>()->player.actorNumber, 1);
    EXPECT_FALSE(bo->last<PlayerLeft>()->player.isInactive);

    service.handle(4, LeaveRoom{false}, now);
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

TEST_F(RoomRules, OpsBeforeHelloAndAWrongVersionAreRefused) {
    auto peer = std::make_shared<RecordingPeer>();
    service.connect(9, peer);
    service.handle(9, CreateRoom{"HALL", options(4, 0, 0)}, now);
    EXPECT_TRUE(peer->last<Error>());
    EXPECT_EQ(service.stats().rooms, 0u);
    service.handle(9, Hello{kProtocolVersion + 1, "u", "n", "1", {}}, now);
    EXPECT_TRUE(peer->disconnected);
}

}  // namespace
}  // namespace parvanta::server
