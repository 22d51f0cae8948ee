// The real parvanta-server, started per test on a free loopback port, spoken
// to over real WebSocket connections.
#include <gtest/gtest.h>

#include <thread>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// Drives a real server with several WebSocket clients at once and checks what each of them is told
// about rooms, seats, events and refusals. A test connects clients through the fixture, sends
// typed messages or raw frames, and reads the answers in turn from each client. Frames on one
// connection keep their order, but nothing orders two connections, so a test waits for a visible
// effect on one client before it acts through another. The server belongs to the fixture, so
// rooms, rate limits and counters start afresh with each test.
class ServerTest : public ::testing::Test {
protected:
    // Owned through a pointer so that a test can drop the connection in the middle with reset() or
    // replace it with a new one.
    std::unique_ptr<WsClient> client(const std::string& userId, const std::string& nick) {
        auto c = std::make_unique<WsClient>();
        c->connect(server.port());
        c->greet(userId, nick);
        return c;
    }

    // The property m is set on the room and also listed for the lobby, and the random join test
    // matches on it. With playerTtlMs left at 0 a dropped player's seat is not kept.
    static RoomOptions options(int maxPlayers, int m, int playerTtlMs = 0) {
        RoomOptions o;
        o.maxPlayers = maxPlayers;
        o.playerTtlMs = playerTtlMs;
        o.customProperties = {{"m", m}};
        o.lobbyProperties = {"m"};
        return o;
    }

    // Takes the very next frame, so nothing else may be waiting on c. A helper that returns a
    // value cannot use ASSERT, so a wrong answer is recorded as a failure and a default Joined is
    // returned.
    static Joined created(WsClient& c, const std::string& name, const RoomOptions& o) {
        c.send(CreateRoom{name, o});
        std::optional<ServerMessage> m = c.next();
        EXPECT_TRUE(m && std::holds_alternative<Joined>(*m)) << (m ? encode(*m) : "nothing");
        return m && std::holds_alternative<Joined>(*m) ? std::get<Joined>(*m) : Joined{};
    }

    // Consumes one frame. A wrong one is reported here with its text, and the empty result lets
    // the caller's ASSERT_TRUE end the test before it reads the code.
    static std::optional<OpFailed> failure(WsClient& c) {
        std::optional<ServerMessage> m = c.next();
        if (m && std::holds_alternative<OpFailed>(*m)) return std::get<OpFailed>(*m);
        ADD_FAILURE() << "expected OpFailed, got " << (m ? encode(*m) : "nothing");
        return std::nullopt;
    }

    struct Three {
        std::unique_ptr<WsClient> ana, bo, cy;
    };
    // Actors 1, 2 and 3 of the room "HALL", in that order.
    Three threeInHall() {
        Three t{client("ua", "Ana"), client("ub", "Bo"), client("uc", "Cy")};
        created(*t.ana, "HALL", options(4, 1));
        // Waiting for Joined before the next client asks is what fixes the numbers: Bo becomes 2
        // and Cy 3. The notices about later arrivals stay unread, two for Ana and one for Bo.
        for (WsClient* c : {t.bo.get(), t.cy.get()}) {
            c->send(JoinRoom{"HALL"});
            EXPECT_TRUE(c->waitFor<Joined>());
        }
        return t;
    }

    // Nothing else is on its way: a ping comes straight back as the next frame.
    static void expectNothingPending(WsClient& c) {
        // A frame left over from earlier would be read in place of the Pong and fail the check.
        // Expected notices must therefore be consumed before this is called.
        c.send(Ping{77});
        std::optional<ServerMessage> m = c.next();
        ASSERT_TRUE(m);
        EXPECT_TRUE(std::holds_alternative<Pong>(*m)) << encode(*m);
    }

    ServerProcess server;
};

TEST_F(ServerTest, RandomJoinMatchesOnModeAndOnlyOpenRooms) {
    auto ana = client("ua", "Ana");
    const Joined room = created(*ana, "", options(4, 1));
    EXPECT_FALSE(room.room.name.empty());  // the server named it
    EXPECT_TRUE(room.created);

    auto bo = client("ub", "Bo");
    // Asks for m equal to 1 and a size of 4, the values Ana's room was made with.
    bo->send(JoinRandom{{{"m", 1}}, 4});
    const auto joined = bo->waitFor<Joined>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->room.name, room.room.name);
    EXPECT_EQ(joined->actorNumber, 2);
    EXPECT_EQ(joined->room.masterActor, 1);
    ASSERT_EQ(joined->room.players.size(), 2u);
    const auto entered = ana->waitFor<PlayerEntered>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->player.nickName, "Bo");

    auto cy = client("uc", "Cy");
    // Each request misses for one reason: another value of m, a size of 2 against a room for 4,
    // and a property the room does not have.
    for (const JoinRandom& miss : {JoinRandom{{{"m", 2}}, 4}, JoinRandom{{{"m", 1}}, 2}, JoinRandom{{{"x", 1}}, 0}}) {
        cy->send(miss);
        const auto failed = failure(*cy);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, kNoRandomMatchFound);
        EXPECT_EQ(failed->op, FailedOp::JoinRandom);
    }

    ana->send(SetRoom{false, std::nullopt, {}});
    // Bo hearing of the change proves that the server has closed the room. Without this wait Cy's
    // request, on another connection, could overtake it.
    ASSERT_TRUE(bo->waitFor<RoomPropertiesChanged>());
    cy->send(JoinRandom{{{"m", 1}}, 0});
    const auto closed = failure(*cy);
    ASSERT_TRUE(closed);
    // The room still has free seats and m is still 1, so being closed is what keeps Cy out.
    EXPECT_EQ(closed->code, kNoRandomMatchFound);
}

TEST_F(ServerTest, MasterIsHandedOverWhenItLeavesOrDrops) {
    auto [ana, bo, cy] = threeInHall();
    ana->send(LeaveRoom{false});
    ASSERT_TRUE(ana->waitFor<LeftRoom>());
    // Both remaining members must hear the same: actor 1 is gone for good, not inactive, and actor
    // 2 is now master.
    for (WsClient* c : {bo.get(), cy.get()}) {
        const auto left = c->waitFor<PlayerLeft>();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->player.actorNumber, 1);
        EXPECT_FALSE(left->player.isInactive);
        const auto master = c->waitFor<MasterSwitched>();
        ASSERT_TRUE(master);
        EXPECT_EQ(master->actorNumber, 2);
    }
    bo.reset();  // the connection drops; with no player TTL the seat goes for good
    const auto left = cy->waitFor<PlayerLeft>();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->player.actorNumber, 2);
    // A dropped connection hands the room on just as a deliberate leave does, this time from 2 to
    // 3.
    const auto master = cy->waitFor<MasterSwitched>();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->actorNumber, 3);
}

TEST_F(ServerTest, EventsReachTheOthersInOrderWithTheServerStampedSender) {
    auto [ana, bo, cy] = threeInHall();
    // Clears the notices about Bo and Cy, which expectNothingPending would otherwise meet at the
    // end of the test.
    ASSERT_TRUE(ana->waitFor<PlayerEntered>());
    ASSERT_TRUE(ana->waitFor<PlayerEntered>());
    ASSERT_TRUE(bo->waitFor<PlayerEntered>());

    // A forged sender in the frame means nothing.
    ana->sendText(R"({"op":"raise","code":7,"data":"hi","sender":3,"senderUserId":"uc"})");
    // Codes 100 to 119 still fit in the 8-bit code, and the payload repeats the index, so a lost,
    // doubled or swapped event shows in both.
    for (int i = 0; i < 20; ++i) ana->send(Raise{static_cast<std::uint8_t>(100 + i), std::int32_t{i}, true});
    for (WsClient* c : {bo.get(), cy.get()}) {
        const auto first = c->waitFor<Event>();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->code, 7);
        // The frame claimed actor 3 and user "uc"; the receivers must see the connection's own
        // identity, actor 1 and "ua".
        EXPECT_EQ(first->senderActor, 1);
        EXPECT_EQ(first->senderUserId, "ua");
        EXPECT_EQ(std::get<std::string>(first->payload), "hi");
        for (int i = 0; i < 20; ++i) {
            const auto e = c->waitFor<Event>();
            ASSERT_TRUE(e);
            EXPECT_EQ(e->code, 100 + i);
            EXPECT_EQ(std::get<std::int32_t>(e->payload), i);
        }
    }
    expectNothingPending(*ana);  // the sender hears none of its own events
}

TEST_F(ServerTest, NickNamesLikeComputerSeatsOrAlreadyInTheRoomAreRefused) {
    auto bot = client("ux", "Ana_BOT");
    // Connecting with such a name went through; the refusal comes when the player tries to enter a
    // room.
    bot->send(CreateRoom{"", options(4, 1)});
    auto refused = failure(*bot);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kNickNameRefused);
    EXPECT_EQ(refused->op, FailedOp::Create);

    auto ana = client("ua", "Ana");
    created(*ana, "HALL", options(4, 1));
    // Another user id with the same nickname, so the clash is about the name alone.
    auto twin = client("u2", "Ana");
    twin->send(JoinRoom{"HALL"});
    refused = failure(*twin);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kNickNameRefused);

    // Outside a room the new name takes effect without an answer to wait for. The join sent right
    // after it on the same connection already uses it.
    twin->send(SetPlayer{std::string("Bo"), {}});
    twin->send(JoinRoom{"HALL"});
    ASSERT_TRUE(twin->waitFor<Joined>());
    // The two rules also hold for a rename inside the room: one name looks like a computer seat,
    // the other belongs to Ana.
    for (const char* nick : {"Bo_BOT", "Ana"}) {
        twin->send(SetPlayer{std::string(nick), {}});
        refused = failure(*twin);
        ASSERT_TRUE(refused) << nick;
        EXPECT_EQ(refused->code, kNickNameRefused);
        EXPECT_EQ(refused->op, FailedOp::SetPlayer);
    }
    twin->send(SetPlayer{std::string("Cy"), {{"avatar", 4}}});
    const auto changed = ana->waitFor<PlayerPropertiesChanged>();
    ASSERT_TRUE(changed);
    // Had a refused rename been passed on, Ana would have heard of that name before "Cy".
    EXPECT_EQ(changed->nickName, std::optional<std::string>("Cy"));
}

TEST_F(ServerTest, JoinsByNameAreRateLimitedPerConnection) {
    auto ana = client("ua", "Ana");
    std::vector<short> codes;
    for (int i = 0; i < 7; ++i) {
        ana->send(JoinRoom{"NOPE" + std::to_string(i)});
        const auto failed = failure(*ana);
        ASSERT_TRUE(failed);
        codes.push_back(failed->code);
    }
    // Five failed joins use up the allowance. The sixth and seventh are refused before the room
    // name matters, so their code changes.
    const std::vector<short> expected = {kGameDoesNotExist, kGameDoesNotExist, kGameDoesNotExist, kGameDoesNotExist,
                                         kGameDoesNotExist, kRateLimited,      kRateLimited};
    EXPECT_EQ(codes, expected);
    // Another connection has its own allowance.
    auto bo = client("ub", "Bo");
    bo->send(JoinRoom{"NOPE"});
    const auto failed = failure(*bo);
    ASSERT_TRUE(failed);
    // A rate limit shared between connections would give kRateLimited here.
    EXPECT_EQ(failed->code, kGameDoesNotExist);
}

TEST_F(ServerTest, BadFramesAreRefusedAndAbusersDisconnected) {
    auto ana = client("ua", "Ana");
    // The padding alone is kMaxFrameBytes long, so the frame with its JSON around it is over the
    // limit. It is otherwise a well-formed ping, which leaves its size as the reason for the
    // refusal.
    const std::string oversized = R"({"op":"ping","t":1,"pad":")" + std::string(kMaxFrameBytes, 'x') + "\"}";
    for (const std::string& bad : {std::string("not json"), std::string(R"({"op":"fly"})"), oversized}) {
        ana->sendText(bad);
        const auto error = ana->waitFor<Error>();
        // Shortened so that a failure does not print the whole oversized frame.
        ASSERT_TRUE(error) << bad.substr(0, 40);
        EXPECT_FALSE(error->message.empty());
    }
    expectNothingPending(*ana);  // still served after a few mistakes

    auto flooder = client("uf", "Flo");
    // Pings are valid frames, so it is their rate that must end this connection. The loop stops
    // once the client sees the close.
    for (int i = 0; i < 400 && flooder->isOpen(); ++i) flooder->send(Ping{i});
    EXPECT_TRUE(flooder->closedWithin(5s));

    auto garbler = client("ug", "Gus");
    // Here the frames themselves are bad, and ten must be enough, although Ana's three mistakes
    // above were forgiven.
    for (int i = 0; i < 10 && garbler->isOpen(); ++i) garbler->sendBinary("\x01\x02");
    EXPECT_TRUE(garbler->closedWithin(5s));

    expectNothingPending(*ana);  // the others stay connected

    const HttpResult metrics = httpGet(server.port(), "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(metrics.body.find("parvanta_refused_frames_total{reason=\"flood\"}"), std::string::npos);
    // The two disconnections above must have been counted, so the counter may no longer read 0.
    EXPECT_EQ(metrics.body.find("parvanta_connections_kicked_total 0"), std::string::npos) << metrics.body;
}

TEST_F(ServerTest, AnInactiveMemberRejoinsWithinItsTimeAndNotAfter) {
    auto ana = client("ua", "Ana");
    // A lost seat is kept for 1500 ms. The steps from Bo's leave to his rejoin must fit in that
    // time.
    created(*ana, "HALL", options(4, 1, 1500));
    auto bo = client("ub", "Bo");
    bo->send(JoinRoom{"HALL"});
    const auto first = bo->waitFor<Joined>();
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->seatToken.empty());
    ASSERT_TRUE(ana->waitFor<PlayerEntered>());

    // The true asks to keep the seat, so Ana sees Bo leave as inactive and he still counts as a
    // member.
    bo->send(LeaveRoom{true});
    ASSERT_TRUE(bo->waitFor<LeftRoom>());
    auto left = ana->waitFor<PlayerLeft>();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->player.isInactive);

    // Knowing the user id (every member sees it) is not enough to take the seat.
    auto impostor = client("ub", "Bo");
    // Neither a wrong token nor a plain join under the seat owner's user id may get in.
    for (const ClientMessage& attempt : {ClientMessage{Rejoin{"HALL", "guess"}}, ClientMessage{JoinRoom{"HALL"}}}) {
        impostor->send(attempt);
        ASSERT_TRUE(failure(*impostor));
    }

    bo = client("ub", "Bo");  // a new connection, the same user and its token
    bo->send(Rejoin{"HALL", first->seatToken});
    const auto back = bo->waitFor<Joined>();
    ASSERT_TRUE(back);
    // The old seat is taken up again: still actor 2, and two players in the room, not three.
    EXPECT_EQ(back->actorNumber, 2);
    EXPECT_EQ(back->room.players.size(), 2u);
    // The token outlives a rejoin, which is why the same one is used for the last attempt.
    EXPECT_EQ(back->seatToken, first->seatToken);
    ASSERT_TRUE(ana->waitFor<PlayerEntered>());

    bo.reset();  // dropped: inactive again, for 1.5 s
    left = ana->waitFor<PlayerLeft>();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->player.isInactive);
    // The same seat is reported twice, first as inactive and then as gone when its time is up. The
    // wait must be longer than the 1.5 seconds.
    left = ana->waitFor<PlayerLeft>(5s);  // the time runs out
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->player.isInactive);
    EXPECT_EQ(left->player.actorNumber, 2);

    bo = client("ub", "Bo");
    bo->send(Rejoin{"HALL", first->seatToken});
    const auto late = failure(*bo);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->code, kNotAnInactiveMember);
    EXPECT_EQ(late->op, FailedOp::Rejoin);
}

TEST_F(ServerTest, TheRoomAlwaysFitsInOneFrame) {
    auto ana = client("ua", "Ana");
    created(*ana, "HALL", options(4, 1));
    PropertyTable huge;
    // Each value stays 16 bytes below the text limit, so no single one is too long; the eight
    // together are what must be refused.
    for (int i = 0; i < 8; ++i) huge["k" + std::to_string(i)] = std::string(kMaxTextPayload - 16, 'x');
    ana->send(SetPlayer{std::nullopt, huge});
    EXPECT_TRUE(ana->waitFor<Error>());
    ana->send(SetRoom{std::nullopt, std::nullopt, huge});
    EXPECT_TRUE(ana->waitFor<Error>());

    auto bo = client("ub", "Bo");  // the room still describes itself to a newcomer
    bo->send(JoinRoom{"HALL"});
    const auto joined = bo->waitFor<Joined>();
    ASSERT_TRUE(joined);
    // The first player is Ana. Her refused update must have left nothing behind, not even some of
    // the keys.
    EXPECT_TRUE(joined->room.players[0].properties.empty());
}

TEST_F(ServerTest, MetricsAnswerAndShutdownClosesConnectionsCleanly) {
    auto ana = client("ua", "Ana");
    created(*ana, "HALL", options(4, 1));
    std::this_thread::sleep_for(300ms);  // the gauges refresh on the server's sweep
    const HttpResult metrics = httpGet(server.port(), "/metrics");
    EXPECT_EQ(metrics.status, 200);
    // The first three are checked with their values, one connection with one room and one member;
    // the others only have to be present.
    for (const char* line : {"parvanta_connections 1", "parvanta_rooms 1", "parvanta_members 1",
                             "parvanta_uptime_seconds", "parvanta_frames_in_total", "parvanta_bytes_out_total"})
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line << "\n" << metrics.body;
    EXPECT_EQ(httpGet(server.port(), "/nothing").status, 404);

    // The client answers the close frame while the server shuts down.
    int status = -2;
    // stop() runs on a second thread because this one has to keep the client going until the close
    // is done.
    std::thread stopper([&] { status = server.stop(); });
    EXPECT_TRUE(ana->closedWithin(5s));
    // The join must come before status is read, since the other thread writes it. A 0 then means
    // that the process ended normally.
    stopper.join();
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace parvanta::testing
