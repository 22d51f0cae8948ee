// The native client on a deployment of several processes: a join answered
// kRoomElsewhere is followed to the process that holds the room, with the
// game hearing nothing but the answer to its request; a redirect the client
// must not follow is a failed join; a lost process sends the next connection
// to the next address. Fed from a replay pipe.
#include "network/client_test_support.h"

namespace parvanta {
namespace {

using testing::member;

// Plays the server's side through a replay pipe and checks which addresses the client opens, what
// it sends there and what the game hears in its callback log. A redirect test makes a request,
// answers it with elsewhere(), and lets redirectedTo() walk the pipe through close, reopen and
// welcome. Frames are fed first and service() is called after them, before the result is checked.
// The address-list tests at the end use a plain client with three addresses and no redirects.
constexpr const char* kOther = "ws://test:9002/ws";

// Room and server are copied as given, empty strings too, which the table of refused redirects
// relies on.
wire::OpFailed elsewhere(wire::FailedOp op, const std::string& room, const std::string& server) {
    wire::OpFailed failed{op, wire::kRoomElsewhere, "the room is held by another process"};
    failed.room = room;
    failed.server = server;
    return failed;
}

// The local player is actor 2 beside master actor 1, so actorNumber must match the second entry of
// players. The seat token follows from the name: "123456" gives "token-123456".
wire::Joined joinedRoom(const std::string& name) {
    wire::Joined joined;
    joined.room.name = name;
    joined.room.maxPlayers = 2;
    joined.room.masterActor = 1;
    joined.room.players = {member(1, "First"), member(2, "Me")};
    joined.actorNumber = 2;
    joined.seatToken = "token-" + name;
    return joined;
}

class RedirectTest : public testing::FrameTest {
protected:
    // Set before a test body connects, so that the hello of the first connection and of a
    // redirected one can both carry it.
    RedirectTest() { client.setAuthSecret("secret-me"); }

    // The server answers the last request with a redirect: the client closes
    // this connection, opens one to `server` and greets it; the welcome
    // comes. What the client sent on the new connection is in `sentThere`.
    void redirectedTo(wire::FailedOp op, const std::string& room, const std::string& server) {
        // Counts are compared with their values on entry because one test may be redirected
        // several times over the same pipe.
        const int opensBefore = pipe->opens;
        const int closesBefore = pipe->closes;
        pipe->says(elsewhere(op, room, server));
        service();
        ASSERT_EQ(pipe->closes, closesBefore + 1) << "the old connection is closed at once";
        // The test itself reports the end of the old connection; the new one is looked for only
        // after that.
        pipe->closed("closed by the client");
        service();
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(pipe->opens, opensBefore + 1);
        EXPECT_EQ(pipe->urls.back(), server);
        // Emptied before opened(), so pipe->sent holds only what goes out on the new connection,
        // hello included.
        pipe->sent.clear();
        pipe->opened();
        pipe->says(wire::Welcome{});
        service();
    }

    // Keeps the order of sending, which the lobby test compares. Frames that do not decode as
    // client messages are skipped.
    std::vector<std::string> opsSent() const {
        std::vector<std::string> ops;
        for (const std::string& frame : pipe->sent)
            if (auto m = wire::decodeClient(frame)) ops.emplace_back(wire::kindName(*m));
        return ops;
    }
};

TEST_F(RedirectTest, JoinByNameGoesToTheProcessThatHoldsTheRoomUnseenByTheGame) {
    atMaster();
    ASSERT_TRUE(client.joinRoom("123456"));
    redirectedTo(wire::FailedOp::Join, "123456", kOther);
    const auto hello = pipe->lastSent<wire::Hello>();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->userId, "user-me");
    EXPECT_EQ(hello->secret, "secret-me") << "the same identity, proven there too";
    EXPECT_EQ(pipe->lastSent<wire::JoinRoom>()->name, "123456");
    EXPECT_FALSE(client.isConnectedAndReady()) << "the game's join is still waiting";
    EXPECT_FALSE(client.joinRoom("other")) << "one join at a time, through the redirect too";

    pipe->says(joinedRoom("123456"));
    service();
    EXPECT_EQ(log.joined(), "joined") << "no disconnection, no second master";
    EXPECT_TRUE(client.inRoom());
    EXPECT_EQ(client.url(), kOther);
}

TEST_F(RedirectTest, RejoinKeepsItsSeatTokenOnTheOtherProcess) {
    inRoom();
    pipe->closed("server went away");
    service();
    log.clear();
    ASSERT_TRUE(client.reconnectAndRejoin());
    pipe->opened();
    pipe->says(wire::Welcome{});
    service();
    // Drops what the reconnection logged, so the empty log checked at the end speaks for the
    // redirect alone.
    log.clear();
    redirectedTo(wire::FailedOp::Rejoin, "R", kOther);
    const auto rejoin = pipe->lastSent<wire::Rejoin>();
    ASSERT_TRUE(rejoin);
    EXPECT_EQ(rejoin->name, "R");
    // The token has to outlast two new connections, the reconnection and then the redirect.
    EXPECT_EQ(rejoin->seatToken, "token-R-2");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RedirectTest, RandomJoinSentToARoomTakenMeanwhileJoinsAtRandomAgain) {
    atMaster();
    // The filter m = 7 is not part of the join by name sent after the redirect, so the client has
    // to remember it for the second random join below.
    ASSERT_TRUE(client.joinRandomRoom({{"m", 7}}, 0));
    redirectedTo(wire::FailedOp::JoinRandom, "ROOM1", kOther);
    EXPECT_EQ(pipe->lastSent<wire::JoinRoom>()->name, "ROOM1");
    // The refusal names Join, not JoinRandom, because the redirect turned the random request into
    // a join by name.
    pipe->says(wire::OpFailed{wire::FailedOp::Join, wire::kGameFull, "room is full"});
    service();
    const auto again = pipe->lastSent<wire::JoinRandom>();
    ASSERT_TRUE(again) << "a full room is no answer to a random join";
    EXPECT_EQ(again->expected.at("m"), PropertyValue(7));
    EXPECT_TRUE(log.lines.empty());

    // Nothing open any more: the game hears what a random join hears.
    pipe->says(wire::OpFailed{wire::FailedOp::JoinRandom, wire::kNoRandomMatchFound, "no open room matches"});
    service();
    EXPECT_EQ(log.joined(), "randomFailed:32760");
    EXPECT_TRUE(client.isConnectedAndReady());
}

TEST_F(RedirectTest, OtherRefusalsOfARedirectedRandomJoinReachTheGameAsARandomJoinsFailure) {
    atMaster();
    ASSERT_TRUE(client.joinRandomRoom({}, 0));
    redirectedTo(wire::FailedOp::JoinRandom, "ROOM1", kOther);
    // Unlike the full room above, this refusal is not answered with another random join. It
    // arrives as a failed Join and is reported under the operation the game asked for.
    pipe->says(wire::OpFailed{wire::FailedOp::Join, wire::kNickNameRefused, "nick name taken"});
    service();
    EXPECT_EQ(log.joined(), "randomFailed:32700") << "the session asks again under a new name";
}

TEST_F(RedirectTest, TheLobbyAndTheSocialSubscriptionAreMadeAgainBeforeTheJoin) {
    atMaster();
    ASSERT_TRUE(client.joinLobby("customLobby"));
    ASSERT_TRUE(client.sendSocial(wire::Subscribe{"invitations"}));
    ASSERT_TRUE(client.sendSocial(wire::SetStatus{3}));
    ASSERT_TRUE(client.joinRandomRoom({}, 0));
    redirectedTo(wire::FailedOp::JoinRandom, "ROOM1", kOther);
    // The order matters: hello comes first, and the join is last so that lobby, subscription and
    // status are already restored. It reads "join" because the redirect named a room.
    const std::vector<std::string> expected = {"hello", "joinLobby", "subscribe", "setStatus", "join"};
    EXPECT_EQ(opsSent(), expected);
    EXPECT_EQ(pipe->lastSent<wire::SetStatus>()->status, 3);
}

// Sent elsewhere for the same room twice, or more times in a row than a
// random join's rooms filling one after another explain, the client stops.
TEST_F(RedirectTest, ALoopBetweenProcessesEndsAsAFailedJoin) {
    const char* servers[] = {kOther, "ws://test:9003/ws"};
    // Compares the whole log with one failure, so the log must be empty when this is called.
    const auto refusedNext = [&](const std::string& room, const std::string& failure) {
        const int opens = pipe->opens;
        pipe->says(elsewhere(wire::FailedOp::Join, room, servers[0]));
        service();
        EXPECT_EQ(log.joined(), failure);
        EXPECT_EQ(pipe->opens, opens) << "not followed";
        EXPECT_TRUE(client.isConnectedAndReady()) << "still connected where it is";
    };
    atMaster();
    ASSERT_TRUE(client.joinRoom("R"));
    redirectedTo(wire::FailedOp::Join, "R", kOther);
    // The same request was already sent elsewhere for "R", so the second redirect becomes the
    // failure instead of another connection.
    refusedNext("R", "joinFailed:32709");

    log.clear();
    ASSERT_TRUE(client.joinRandomRoom({}, 0));
    for (int hop = 0; hop < NetworkRealtimeClient::kMaxRedirects; ++hop) {
        // A new name on each hop keeps the same-room rule out of play, leaving only the number of
        // hops to stop the client.
        const std::string room = "ROOM" + std::to_string(hop);
        // The targets alternate: hop 0 goes to port 9002, hop 1 to 9003, hop 2 to 9002 again.
        redirectedTo(wire::FailedOp::JoinRandom, room, servers[hop % 2]);
        // The full room sends the client back to a random join, which the next hop's redirect then
        // answers.
        pipe->says(wire::OpFailed{wire::FailedOp::Join, wire::kGameFull, "room is full"});
        service();
        ASSERT_TRUE(pipe->lastSent<wire::JoinRandom>());
        pipe->sent.clear();
    }
    EXPECT_TRUE(log.lines.empty());
    // One redirect beyond kMaxRedirects: the hops before it were followed silently, and this one
    // ends the request.
    pipe->says(elsewhere(wire::FailedOp::JoinRandom, "ROOM9", servers[0]));
    service();
    EXPECT_EQ(log.joined(), "randomFailed:32709");

    // A new request of the game starts counting again.
    log.clear();
    ASSERT_TRUE(client.joinRoom("R"));
    // "R" was refused as a repeat earlier in this test; being followed here shows that the rooms
    // of an old request are forgotten too.
    redirectedTo(wire::FailedOp::Join, "R", kOther);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RedirectTest, RedirectsTheClientMustNotFollowAreFailedJoins) {
    struct Case {
        const char* why;
        const char* room;
        const char* server;
    };
    // In the second row "test" is only the user part before the @, and the real host is
    // elsewhere.example.
    const Case cases[] = {
        {"another host would get the secret", "R", "ws://elsewhere.example:9002/ws"},
        {"a user part hides the host", "R", "ws://test@elsewhere.example/ws"},
        {"not a WebSocket address", "R", "http://test:9002/ws"},
        {"no server named", "R", ""},
        {"no room named", "", kOther},
    };
    // Connected once for the whole table, so opens stays at 1 and closes at 0 through every row.
    atMaster();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        log.clear();
        // Being accepted in each round also shows that the previous failure ended its join, since
        // a second join is refused while one is waiting.
        ASSERT_TRUE(client.joinRoom("R"));
        pipe->says(elsewhere(wire::FailedOp::Join, c.room, c.server));
        service();
        EXPECT_EQ(log.joined(), "joinFailed:32709");
        EXPECT_EQ(pipe->opens, 1);
        EXPECT_EQ(pipe->closes, 0);
    }
}

TEST_F(RedirectTest, ACreateIsNeverRedirected) {
    atMaster();
    ASSERT_TRUE(client.createRoom("654321", RoomOptions{}));
    // Room and server are ones a join would follow, so the operation alone makes the difference.
    pipe->says(elsewhere(wire::FailedOp::Create, "654321", kOther));
    service();
    EXPECT_EQ(log.joined(), "createFailed:32709");
    EXPECT_EQ(pipe->opens, 1);
}

// A redirect's connection ends before its welcome: the game hears of it
// as of any connection that ended, and nothing of the redirect.
TEST_F(RedirectTest, TheTargetsConnectionEndingBeforeItsWelcomeIsAnOrdinaryDisconnection) {
    const struct {
        bool deviceCloses;
        const char* heard;
    } cases[] = {{false, "disconnected:ConnectFailed"}, {true, "disconnected:ClientDisconnect"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        atMaster();
        ASSERT_TRUE(client.joinRoom("R"));
        pipe->says(elsewhere(wire::FailedOp::Join, "R", kOther));
        service();
        // Ends the old connection. The closed() further down ends the redirected one, which was
        // never reported as opened.
        pipe->closed("closed by the client");
        service();
        // Asked for before the pipe reports the end, which turns the same early close from
        // ConnectFailed into ClientDisconnect.
        if (c.deviceCloses) client.disconnect();
        pipe->closed(c.deviceCloses ? "closed by the client" : "connection refused");
        service();
        EXPECT_EQ(log.joined(), c.heard);
        EXPECT_TRUE(client.isDisconnected());
    }
}

// ---------------------------------------------------------------- address list

class AddressListTest : public ::testing::Test {
protected:
    AddressListTest() : scope(device) { client.addCallbackTarget(&log); }

    // With opened true the loss is heard as ServerDisconnect, even though no welcome came; with
    // false it is ConnectFailed.
    void connectAndLose(const std::string& why, bool opened) {
        ASSERT_TRUE(client.connectUsingSettings());
        if (opened) pipe->opened();
        pipe->closed(why);
        client.service();
    }

    // Members are built in the order declared, so the scope on this device exists before the
    // client is constructed.
    Device device{testing::deviceNamed("addresses")};
    Device::Scope scope;
    std::shared_ptr<testing::ReplayTransport> pipe = std::make_shared<testing::ReplayTransport>();
    // One separator has a space after the comma and one has not; the addresses opened are expected
    // without it.
    NetworkRealtimeClient client{pipe, "ws://a:1/ws, ws://b:2/ws,ws://c:3/ws"};
    testing::CallbackLog log;
};

TEST_F(AddressListTest, ALostProcessSendsTheNextConnectionToTheNextAddress) {
    connectAndLose("server went away", true);
    connectAndLose("connection refused", false);
    connectAndLose("connection refused", false);
    // The fourth connection wraps round: a, b and c were each lost once, so a is next. An opened
    // connection that is lost and a refused one both move the client on.
    ASSERT_TRUE(client.connectUsingSettings());
    const std::vector<std::string> expected = {"ws://a:1/ws", "ws://b:2/ws", "ws://c:3/ws", "ws://a:1/ws"};
    EXPECT_EQ(pipe->urls, expected);
    EXPECT_EQ(log.joined(), "disconnected:ServerDisconnect disconnected:ConnectFailed disconnected:ConnectFailed");
}

TEST_F(AddressListTest, AConnectionTheDeviceClosedComesBackToTheSameAddress) {
    ASSERT_TRUE(client.connectUsingSettings());
    pipe->opened();
    client.service();
    // Closing by the client's own wish does not count against the address, so the list stays at a.
    client.disconnect();
    pipe->closed("closed by the client");
    client.service();
    ASSERT_TRUE(client.connectUsingSettings());
    const std::vector<std::string> expected = {"ws://a:1/ws", "ws://a:1/ws"};
    EXPECT_EQ(pipe->urls, expected);
}

}  // namespace
}  // namespace parvanta
