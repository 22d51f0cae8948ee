// The native client over real sockets: the Beast transport on its own, then
// two devices in one process, each with its own client on one shared network
// thread, ticking in turn against the real parvanta-server.
#include <chrono>
#include <functional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>

#include "net/beast_transport.h"
#include "net/device_network.h"
#include "network/client_test_support.h"
#include "network/support/server_process.h"

namespace parvanta {
namespace {

using namespace std::chrono_literals;
using testing::CallbackLog;
using testing::deviceNamed;

// ---------------------------------------------------------------- transport

TEST(BeastTransportTest, AddressesAreReadOrRefusedWhole) {
    struct Case {
        const char* url;
        const char* host;  // null: refused
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:8080/ws", "127.0.0.1", "8080", "/ws"},
        {"ws://127.0.0.1:8080/", "127.0.0.1", "8080", "/"},
        {"ws://game.example:9000/rt/v1", "game.example", "9000", "/rt/v1"},
        {"ws://localhost", "localhost", "80", "/ws"},
        {"wss://secure.example/", nullptr, nullptr, nullptr},
        {"http://127.0.0.1:8080/", nullptr, nullptr, nullptr},
        {"ws://:8080/", nullptr, nullptr, nullptr},
        {"ws://host:80x/", nullptr, nullptr, nullptr},
        {"ws://host:/", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<WebSocketAddress> address = parseWebSocketAddress(c.url);
        // A null host in the table stands for a refusal, so both sides must agree before the
        // fields are read. Being an ASSERT, it stops the test rather than let a wrongly accepted
        // address be compared with null pointers.
        ASSERT_EQ(address.has_value(), c.host != nullptr);
        if (!address) continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->path, c.path);
    }
}

TEST(BeastTransportTest, EveryOpenEndsInOneClosedEvenWhenNothingListens) {
    // Declared before the transport that uses it, so the thread is destroyed after the transport.
    NetworkThread network;
    BeastTransport transport(network);
    // Gathers events until the newest is Closed or the limit runs out, and returns what came
    // either way. A result of size one whose kind is Closed therefore means that no Opened or
    // Message came before it; an empty result means the limit passed in silence.
    const auto closedWithin = [&](std::chrono::milliseconds limit) {
        std::vector<TransportEvent> seen;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            for (TransportEvent& e : transport.poll()) seen.push_back(std::move(e));
            if (!seen.empty() && seen.back().kind == TransportEvent::Kind::Closed) break;
            std::this_thread::sleep_for(2ms);
        }
        return seen;
    };
    // An address that cannot be parsed is reported through poll() like any other failed
    // connection, so a caller has one path to handle.
    transport.open("not an address");
    auto seen = closedWithin(1s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TransportEvent::Kind::Closed);

    // A port nobody listens on, held bound for the whole test so that no
    // server of a test running beside this one can take it up meanwhile (a
    // just-stopped server's port could be handed to another and answer).
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket unlistened(io);
    // Port 0 lets the system pick a free port, and local_endpoint() then tells which. The socket
    // is bound but listen() is not called, so a connection attempt to it is turned down.
    unlistened.open(boost::asio::ip::tcp::v4());
    unlistened.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::uint16_t port = unlistened.local_endpoint().port();
    transport.open("ws://127.0.0.1:" + std::to_string(port) + "/ws");
    transport.send("{}");  // dropped with the connection, never stuck
    seen = closedWithin(5s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TransportEvent::Kind::Closed);
    // Checked after Closed has been polled, so a count above zero would mean that the frame
    // outlived its connection.
    EXPECT_EQ(transport.pendingFrames(), 0u);

    // Closed by us before it could open: still exactly one Closed.
    transport.open("ws://127.0.0.1:" + std::to_string(port) + "/ws");
    // No poll comes between open() and close(), so the attempt is abandoned while it may still be
    // under way on the network thread.
    transport.close();
    seen = closedWithin(5s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TransportEvent::Kind::Closed);
}

// ---------------------------------------------------------------- live server

// One phone's worth: a device with the network client installed as the game
// would have it, ticked and serviced like a frame of the app.
class LiveDevice {
public:
    // The client has to be installed before networkClientOf() can find it. The user id keeps the
    // capital of the name, as in "user-Alice", which matters later when the server relays it in
    // lower case.
    LiveDevice(const std::string& name, NetworkThread& network, const std::string& url) : device_(deviceNamed(name)) {
        installNetworkClient(device_, network, url);
        client = networkClientOf(device_);
        client->addCallbackTarget(&log);
        client->setAuthUserId("user-" + name);
        client->setNickName(name);
    }
    // The destructor body runs before any member is destroyed, so the client lets go of the log
    // while the log and the device both still exist.
    ~LiveDevice() { client->removeCallbackTarget(&log); }

    // The scope makes this device the current one, which is needed because two of them share the
    // process. Each tick advances the device by a fixed 1/60 s however much real time has passed,
    // while the limits of the waits below are in real time.
    void frame() {
        Device::Scope scope(device_);
        device_.tick(1.0 / 60);
        client->service();
    }
    // Null means either that the device is in no room or that no such actor is in it. The result
    // points into the client's own room state, so look the player up again after further frames
    // instead of keeping the pointer.
    const RealtimePlayer* player(int actor) const {
        const RoomState* room = client->currentRoom();
        if (!room) return nullptr;
        for (const RealtimePlayer& p : room->players)
            if (p.actorNumber == actor) return &p;
        return nullptr;
    }

    // Not owned here; it is set in the constructor body once the client is installed.
    NetworkRealtimeClient* client = nullptr;
    // Declared before the device, so it is destroyed after it.
    CallbackLog log;

private:
    Device device_;
};

class LiveServerTest : public ::testing::Test {
protected:
    // Both devices take their frames in turn until `done` holds.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // The condition is tested after both devices have had their frame, so it sees them at
            // the same step. The sleep that follows leaves time for the network thread and the
            // server process.
            alice.frame();
            bob.frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Matches a whole line anywhere in the log since the last clear(). A line left over from an
    // earlier step would end the wait at once, which is why the tests clear the logs before they
    // wait for a repeated event.
    bool until(LiveDevice& d, const std::string& line, std::chrono::milliseconds limit = 5s) {
        return until([&] { return d.log.has(line); }, limit);
    }

    // Each step waits for both devices, since joining a lobby is asked for only after "master" has
    // come. The logs are emptied at the end so that a test can compare the full text of what
    // follows.
    void bothInLobby() {
        for (LiveDevice* d : {&alice, &bob}) ASSERT_TRUE(d->client->connectUsingSettings());
        ASSERT_TRUE(until([&] { return alice.log.has("master") && bob.log.has("master"); }))
            << alice.log.joined() << " / " << bob.log.joined();
        for (LiveDevice* d : {&alice, &bob}) ASSERT_TRUE(d->client->joinLobby("customLobby"));
        ASSERT_TRUE(until([&] { return alice.log.has("lobby") && bob.log.has("lobby"); }));
        alice.log.clear();
        bob.log.clear();
    }

    // Alice creates `name`, Bob joins it by name.
    void bothInRoom(const std::string& name, RoomOptions options) {
        // Alice enters the new room first and becomes actor 1, so Bob is actor 2. His "joined" and
        // her "entered:2" come over separate connections in either order, so both are awaited. The
        // logs are kept, and a test that wants a fresh start clears them itself.
        bothInLobby();
        ASSERT_TRUE(alice.client->createRoom(name, options));
        ASSERT_TRUE(until(alice, "joined")) << alice.log.joined();
        ASSERT_TRUE(bob.client->joinRoom(name));
        ASSERT_TRUE(until([&] { return bob.log.has("joined") && alice.log.has("entered:2"); }))
            << alice.log.joined() << " / " << bob.log.joined();
    }

    // The server must be up before the devices ask for its url(). Destruction runs backwards: both
    // devices go first, then the network thread, then the server.
    testing::ServerProcess server;
    NetworkThread network;
    LiveDevice alice{"Alice", network, server.url()};
    LiveDevice bob{"Bob", network, server.url()};
};

TEST_F(LiveServerTest, TwoDevicesShareARoomItsPropertiesEventsAndMaster) {
    RoomOptions options;
    options.maxPlayers = 4;
    options.customProperties = {{"m", 1}};
    bothInRoom("table-1", options);
    // Comparing the whole log checks the order and also that nothing else arrived: Bob gets no
    // "created", and no "entered" for himself or for Alice, who was there before him.
    EXPECT_EQ(alice.log.joined(), "created joined entered:2");
    EXPECT_EQ(bob.log.joined(), "joined");
    EXPECT_TRUE(alice.client->isMasterClient());
    EXPECT_FALSE(bob.client->isMasterClient());

    // Bob's view: the server's order, himself marked, Alice the master.
    const RoomState* seen = bob.client->currentRoom();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "table-1");
    EXPECT_EQ(*seen->property("m"), PropertyValue(1));
    ASSERT_EQ(seen->playerCount(), 2);
    EXPECT_EQ(seen->players[0].nickName, "Alice");
    EXPECT_FALSE(seen->players[0].isLocal);
    EXPECT_EQ(seen->players[1].nickName, "Bob");
    EXPECT_TRUE(seen->players[1].isLocal);
    EXPECT_EQ(seen->masterActor, alice.client->localActorNumber());
    EXPECT_EQ(alice.client->currentRoom()->playerCount(), 2);

    alice.client->setRoomProperties({{"bt", std::string("4;2;1")}});
    bob.client->setLocalPlayerProperties({{"avatar", 5}});
    // The callback log has no line for player properties, so Bob's avatar is awaited by reading
    // his entry in Alice's room. The room property is awaited on both sides, as Alice too gets
    // "roomProps" for her own change.
    ASSERT_TRUE(until([&] {
        const RealtimePlayer* bobSeenByAlice = alice.player(2);
        return bob.log.has("roomProps") && alice.log.has("roomProps") && bobSeenByAlice &&
               bobSeenByAlice->properties.count("avatar");
    }));
    EXPECT_EQ(*bob.client->currentRoom()->property("bt"), PropertyValue(std::string("4;2;1")));
    EXPECT_EQ(alice.player(2)->properties.at("avatar"), PropertyValue(5));

    ASSERT_TRUE(alice.client->raiseEvent(50, 6, true));
    ASSERT_TRUE(until(bob, "event:50"));
    ASSERT_EQ(bob.log.events.size(), 1u);
    EXPECT_EQ(bob.log.events[0].senderActor, alice.client->localActorNumber());
    EXPECT_EQ(bob.log.events[0].senderUserId, "user-alice") << "user ids are relayed in lower case";
    EXPECT_EQ(bob.log.events[0].payload, EventPayload(6));
    EXPECT_TRUE(alice.log.events.empty()) << "the sender does not hear itself";

    alice.log.clear();
    bob.log.clear();
    // Leaving with false gives the seat up, so Bob logs "gone:1" and not "inactive:1". He is told
    // of the departure before the master role passes to him, and Alice lands back at the master
    // server still connected.
    ASSERT_TRUE(alice.client->leaveRoom(false));
    ASSERT_TRUE(until([&] { return alice.log.has("master") && bob.log.has("newMaster:2"); }));
    EXPECT_EQ(alice.log.joined(), "leftRoom master");
    EXPECT_EQ(bob.log.joined(), "gone:1 newMaster:2");
    EXPECT_TRUE(bob.client->isMasterClient());
    EXPECT_EQ(bob.client->currentRoom()->playerCount(), 1);
}

TEST_F(LiveServerTest, ADroppedDeviceRejoinsItsSeat) {
    RoomOptions options;
    options.maxPlayers = 2;
    // The seat is held for 30 s, far longer than the 5 s waits below, so a dropped Bob stays in
    // the room's list as inactive instead of being removed.
    options.playerTtlMs = 30000;
    bothInRoom("table-2", options);
    alice.log.clear();
    bob.log.clear();

    bob.client->disconnect();
    ASSERT_TRUE(until([&] { return bob.log.has("disconnected:ClientDisconnect") && alice.log.has("inactive:2"); }))
        << alice.log.joined() << " / " << bob.log.joined();
    ASSERT_TRUE(alice.player(2));
    EXPECT_TRUE(alice.player(2)->isInactive);

    ASSERT_TRUE(bob.client->reconnectAndRejoin());
    // The return is announced to Alice with the same "entered:2" as a first arrival, so her log
    // had to be cleared before the drop.
    ASSERT_TRUE(until([&] { return bob.log.has("joined") && alice.log.has("entered:2"); }))
        << alice.log.joined() << " / " << bob.log.joined();
    // Bob's log was not cleared after the drop, so this text covers the whole way back: one call
    // takes him through the master server into the room, with no lobby in between.
    EXPECT_EQ(bob.log.joined(), "disconnected:ClientDisconnect master joined");
    EXPECT_EQ(bob.client->localActorNumber(), 2) << "the same seat";
    EXPECT_FALSE(alice.player(2)->isInactive);

    // Shows that the regained seat carries traffic again, under the old actor number.
    ASSERT_TRUE(bob.client->raiseEvent(51, std::string("back"), true));
    ASSERT_TRUE(until(alice, "event:51"));
    EXPECT_EQ(alice.log.events.back().senderActor, 2);
}

TEST_F(LiveServerTest, RefusedJoinsReachTheCallbacksWithTheServersCodes) {
    // Set before he connects. His user id stays "user-Bob", so the nickname is the one thing that
    // clashes with Alice.
    bob.client->setNickName("Alice");  // worn by someone in the room he tries
    bothInLobby();
    RoomOptions options;
    options.maxPlayers = 2;
    ASSERT_TRUE(alice.client->createRoom("table-3", options));
    ASSERT_TRUE(until(alice, "joined"));

    // The request is kept as a function so that it is sent inside the loop, after Bob's log is
    // cleared, and not while the table is being built.
    struct Case {
        std::function<bool()> ask;
        std::string expected;
    };
    // The order matters: the nickname case needs the room still open, and the last case closes it
    // for good.
    const std::vector<Case> cases = {
        {[&] { return bob.client->joinRoom("nowhere"); }, "joinFailed:" + std::to_string(wire::kGameDoesNotExist)},
        {[&] { return bob.client->createRoom("table-3", {}); },
         "createFailed:" + std::to_string(wire::kGameIdAlreadyExists)},
        {[&] { return bob.client->joinRandomRoom({{"m", 9}}, 4); },
         "randomFailed:" + std::to_string(wire::kNoRandomMatchFound)},
        {[&] { return bob.client->joinRoom("table-3"); }, "joinFailed:" + std::to_string(wire::kNickNameRefused)},
        {[&] {
             // The two devices use separate connections, so Bob's join could overtake the closing
             // without this wait. He still has the clashing nickname here, so the expected code
             // also shows that a closed room is reported ahead of a refused name.
             alice.client->setRoomOpen(false);
             if (!until(alice, "roomProps")) return false;
             return bob.client->joinRoom("table-3");
         },
         "joinFailed:" + std::to_string(wire::kGameClosed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        bob.log.clear();
        // True means that the request went out; the refusal itself comes later through a callback.
        ASSERT_TRUE(c.ask());
        ASSERT_TRUE(until([&] { return !bob.log.lines.empty(); })) << "no answer";
        EXPECT_EQ(bob.log.joined(), c.expected);
        EXPECT_FALSE(bob.client->inRoom());
    }

    // Joins by name are counted: the next few are refused for a while.
    bool limited = false;
    // Three of the cases above were already joins by name, so with six more the limit must show by
    // the ninth at the latest. Clearing the log each time ties the answer to its own attempt.
    for (int i = 0; i < 6 && !limited; ++i) {
        bob.log.clear();
        ASSERT_TRUE(bob.client->joinRoom("nowhere"));
        ASSERT_TRUE(until([&] { return !bob.log.lines.empty(); }));
        limited = bob.log.has("joinFailed:" + std::to_string(wire::kRateLimited));
    }
    EXPECT_TRUE(limited);
}

TEST_F(LiveServerTest, AStoppedServerDisconnectsEveryoneAndRefusesTheReconnect) {
    bothInRoom("table-4", RoomOptions{});
    server.stop();
    // Losing an established connection gives ServerDisconnect, while the later attempt that never
    // gets through gives ConnectFailed.
    ASSERT_TRUE(until([&] {
        return alice.log.has("disconnected:ServerDisconnect") && bob.log.has("disconnected:ServerDisconnect");
    })) << alice.log.joined() << " / " << bob.log.joined();
    EXPECT_TRUE(alice.client->isDisconnected());
    EXPECT_EQ(bob.client->currentRoom(), nullptr);

    alice.log.clear();
    // True although nothing is listening: the attempt has only started, and its failure arrives as
    // a callback.
    ASSERT_TRUE(alice.client->reconnect());
    ASSERT_TRUE(until(alice, "disconnected:ConnectFailed")) << alice.log.joined();
}

// Bob's device claims Alice's user id, which her device's secret has bound:
// the server refuses it, and the game sees a failed connection, not a crash.
TEST_F(LiveServerTest, ADeviceClaimingABoundUserIdIsDisconnectedBeforeTheMaster) {
    alice.client->setAuthSecret("secret-of-alices-device-00000000");
    ASSERT_TRUE(alice.client->connectUsingSettings());
    // Alice has to be accepted first, because that is what ties the id to her secret before Bob
    // claims it.
    ASSERT_TRUE(until(alice, "master")) << alice.log.joined();

    bob.client->setAuthUserId("user-Alice");
    bob.client->setAuthSecret("secret-of-bobs-device-0000000000");
    ASSERT_TRUE(bob.client->connectUsingSettings());
    ASSERT_TRUE(until(bob, "disconnected:ServerDisconnect")) << bob.log.joined();
    EXPECT_FALSE(bob.log.has("master"));
    EXPECT_TRUE(bob.client->isDisconnected());
    // The refusal must hit Bob's connection alone and leave the rightful owner connected.
    EXPECT_TRUE(alice.client->isConnectedAndReady());
}

TEST_F(LiveServerTest, APausedDeviceStaysUntilItsKeepAliveRunsOut) {
    RoomOptions options;
    options.playerTtlMs = 30000;
    bothInRoom("table-5", options);
    alice.log.clear();

    // Paused with frames still running a little: pings keep it in.
    bob.client->setKeepAliveInBackground(300);
    bob.client->setPaused(true);
    // This wait is meant to run out: until() keeps giving Bob frames for 1.5 s, and any line in
    // Alice's log, such as "inactive:2", would end it early and fail the test.
    EXPECT_FALSE(until([&] { return !alice.log.lines.empty(); }, 1500ms)) << alice.log.joined();
    bob.client->setPaused(false);
    EXPECT_TRUE(bob.client->isConnectedAndReady());

    // Paused with no frames at all: the network thread gives up after 1 s.
    bob.client->setKeepAliveInBackground(1);
    bob.client->setPaused(true);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // A loop of its own, because until() would also run Bob's frames and so keep him alive. The 3
    // s limit leaves room for the 1 s keep-alive to expire and for the news to reach Alice.
    while (!alice.log.has("inactive:2") && std::chrono::steady_clock::now() < deadline) {
        alice.frame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(alice.log.has("inactive:2")) << alice.log.joined();
    bob.log.clear();
    bob.client->setPaused(false);
    // Bob ran no frames while he was dropped, so he learns of it once he is serviced again, and
    // the cause is Timeout.
    ASSERT_TRUE(until(bob, "disconnected:Timeout")) << bob.log.joined();
}


}  // namespace
}  // namespace parvanta
