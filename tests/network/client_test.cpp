// The native realtime client. First its handling of server frames, fed from
// an in-memory pipe that replays what a server sends (our own parser and
// state keeping, no network); then two devices in one process, each with its
// own client on one shared network thread, against the real parvanta-server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "net/beast_transport.h"
#include "net/device_network.h"
#include "network/support/server_process.h"
#include "online/network_realtime_client.h"
#include "platform/device.h"

namespace parvanta {
namespace {

using namespace std::chrono_literals;

// Every callback as one line, in order.
class CallbackLog : public RealtimeCallbacks {
public:
    void OnConnectedToMaster() override { add("master"); }
    void OnJoinedLobby() override { add("lobby"); }
    void OnDisconnected(DisconnectCause cause) override { add("disconnected:" + causeName(cause)); }
    void OnCreatedRoom() override { add("created"); }
    void OnCreateRoomFailed(short code, const std::string&) override { add("createFailed:" + std::to_string(code)); }
    void OnJoinedRoom() override { add("joined"); }
    void OnJoinRoomFailed(short code, const std::string&) override { add("joinFailed:" + std::to_string(code)); }
    void OnJoinRandomFailed(short code, const std::string&) override { add("randomFailed:" + std::to_string(code)); }
    void OnLeftRoom() override { add("leftRoom"); }
    void OnPlayerEnteredRoom(const RealtimePlayer& p) override { add("entered:" + std::to_string(p.actorNumber)); }
    void OnPlayerLeftRoom(const RealtimePlayer& p) override {
        add(std::string(p.isInactive ? "inactive:" : "gone:") + std::to_string(p.actorNumber));
    }
    void OnMasterClientSwitched(const RealtimePlayer& p) override { add("newMaster:" + std::to_string(p.actorNumber)); }
    void OnRoomPropertiesUpdate(const PropertyTable&) override { add("roomProps"); }
    void OnEvent(const RealtimeEvent& e) override {
        events.push_back(e);
        add("event:" + std::to_string(e.code));
    }

    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines) all += (all.empty() ? "" : " ") + line;
        return all;
    }
    void clear() {
        lines.clear();
        events.clear();
    }

    std::vector<std::string> lines;
    std::vector<RealtimeEvent> events;

private:
    static std::string causeName(DisconnectCause cause) {
        switch (cause) {
            case DisconnectCause::None: return "None";
            case DisconnectCause::ClientDisconnect: return "ClientDisconnect";
            case DisconnectCause::ServerDisconnect: return "ServerDisconnect";
            case DisconnectCause::Timeout: return "Timeout";
            case DisconnectCause::ConnectFailed: return "ConnectFailed";
            case DisconnectCause::Kicked: return "Kicked";
        }
        return "?";
    }
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// ---------------------------------------------------------------- frames

// A pipe whose far end is the test: it hands the client what a server would
// have sent and keeps what the client wrote.
class ReplayTransport : public RealtimeTransport {
public:
    void open(const std::string&) override { ++opens; }
    void send(const std::string& frame) override { sent.push_back(frame); }
    void close() override { ++closes; }
    std::vector<TransportEvent> poll() override { return std::exchange(incoming, {}); }

    void opened() { incoming.push_back({TransportEvent::Kind::Opened, {}}); }
    void closed(const std::string& why) { incoming.push_back({TransportEvent::Kind::Closed, why}); }
    void frame(const std::string& text) { incoming.push_back({TransportEvent::Kind::Message, text}); }
    void says(const wire::ServerMessage& message) { frame(wire::encode(message)); }

    // What the client sent, decoded; the last one of kind T.
    template <class T>
    std::optional<T> lastSent() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (auto m = wire::decodeClient(*it))
                if (T* hit = std::get_if<T>(&*m)) return *hit;
        return std::nullopt;
    }
    template <class T>
    int countSent() const {
        int n = 0;
        for (const std::string& f : sent)
            if (auto m = wire::decodeClient(f)) n += std::holds_alternative<T>(*m) ? 1 : 0;
        return n;
    }

    int opens = 0;
    int closes = 0;
    std::vector<std::string> sent;
    std::vector<TransportEvent> incoming;
};

DeviceOptions deviceNamed(const std::string& name) {
    DeviceOptions options;
    options.name = name;
    return options;
}

RealtimePlayer member(int actor, const std::string& nick) {
    RealtimePlayer p;
    p.actorNumber = actor;
    p.nickName = nick;
    p.userId = "user-" + nick;
    return p;
}

// A client on a replay pipe, serviced inside its own device (the log goes there).
class FrameTest : public ::testing::Test {
protected:
    FrameTest() : scope(device) {
        client.addCallbackTarget(&log);
        client.setAuthUserId("user-me");
        client.setNickName("Me");
    }

    void service() { client.service(); }

    // Connected and at the master server, nothing recorded yet.
    void atMaster() {
        ASSERT_TRUE(client.connectUsingSettings());
        pipe->opened();
        pipe->says(wire::Welcome{});
        service();
        ASSERT_TRUE(client.isConnectedAndReady());
        log.clear();
    }

    // In room "R" as actor 2, after actor 1 who is master.
    void inRoom() {
        if (!client.isConnectedAndReady()) atMaster();
        ASSERT_TRUE(client.joinRoom("R"));
        wire::Joined joined;
        joined.room.name = "R";
        joined.room.maxPlayers = 4;
        joined.room.masterActor = 1;
        joined.room.players = {member(1, "First"), member(2, "Me")};
        joined.actorNumber = 2;
        joined.seatToken = "token-R-2";
        pipe->says(joined);
        service();
        ASSERT_TRUE(client.inRoom());
        log.clear();
    }

    Device device{deviceNamed("frames")};
    Device::Scope scope;
    std::shared_ptr<ReplayTransport> pipe = std::make_shared<ReplayTransport>();
    NetworkRealtimeClient client{pipe, "ws://test/"};
    CallbackLog log;
};

TEST_F(FrameTest, ConnectsWithHelloAndReportsTheMasterOnlyOnWelcome) {
    client.setGameVersion("1");
    client.setLocalPlayerProperties({{"avatar", 3}});
    client.setKeepAliveInBackground(300);
    EXPECT_TRUE(client.isDisconnected());
    ASSERT_TRUE(client.connectUsingSettings());
    EXPECT_FALSE(client.connectUsingSettings()) << "one connection at a time";
    EXPECT_EQ(pipe->opens, 1);
    EXPECT_FALSE(client.isDisconnected());
    EXPECT_FALSE(client.isConnected());

    pipe->opened();
    service();
    const auto hello = pipe->lastSent<wire::Hello>();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->userId, "user-me");
    EXPECT_EQ(hello->nickName, "Me");
    EXPECT_EQ(hello->gameVersion, "1");
    EXPECT_EQ(hello->properties.at("avatar"), PropertyValue(3));
    EXPECT_EQ(hello->keepAliveMs, 300000) << "the server holds the seat that long";
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(client.isConnectedAndReady());
    EXPECT_TRUE(log.lines.empty());

    pipe->says(wire::Welcome{});
    service();
    EXPECT_TRUE(client.isConnectedAndReady());
    EXPECT_EQ(log.joined(), "master");

    ASSERT_TRUE(client.joinLobby("customLobby"));
    EXPECT_EQ(pipe->lastSent<wire::JoinLobby>()->lobby, "customLobby");
    pipe->says(wire::LobbyJoined{"customLobby"});
    service();
    EXPECT_EQ(log.joined(), "master lobby");
}

TEST_F(FrameTest, CallbacksWaitForServiceAndReachOnlyRegisteredTargets) {
    CallbackLog other;
    client.addCallbackTarget(&other);
    client.connectUsingSettings();
    pipe->opened();
    pipe->says(wire::Welcome{});
    // Arrived, not yet polled: nothing is delivered from the pipe's side.
    EXPECT_TRUE(log.lines.empty());
    client.removeCallbackTarget(&other);
    service();
    EXPECT_EQ(log.joined(), "master");
    EXPECT_TRUE(other.lines.empty());
    EXPECT_FALSE(client.hasPendingCallbacks());
}

TEST_F(FrameTest, JoinedRoomListsPlayersInServerOrderWithTheLocalOneMarked) {
    atMaster();
    ASSERT_TRUE(client.createRoom("R", RoomOptions{}));
    EXPECT_FALSE(client.createRoom("S", RoomOptions{})) << "a join is under way";
    wire::Joined joined;
    joined.room.name = "R";
    joined.room.masterActor = 3;
    joined.room.properties = {{"m", 1}};
    joined.room.players = {member(3, "Third"), member(1, "Me"), member(2, "Second")};
    joined.actorNumber = 1;
    joined.created = true;
    pipe->says(joined);
    service();
    EXPECT_EQ(log.joined(), "created joined");
    const RoomState* room = client.currentRoom();
    ASSERT_TRUE(room);
    ASSERT_EQ(room->playerCount(), 3);
    EXPECT_EQ(room->players[0].actorNumber, 3);
    EXPECT_EQ(room->players[1].actorNumber, 1);
    EXPECT_TRUE(room->players[1].isLocal);
    EXPECT_FALSE(room->players[0].isLocal || room->players[2].isLocal);
    EXPECT_EQ(client.localActorNumber(), 1);
    EXPECT_FALSE(client.isMasterClient());
    EXPECT_EQ(*room->property("m"), PropertyValue(1));
}

TEST_F(FrameTest, RoomStateFollowsMembersMasterAndProperties) {
    inRoom();
    pipe->says(wire::PlayerEntered{member(3, "Third")});
    pipe->says(wire::PlayerPropertiesChanged{3, std::string("Renamed"), {{"avatar", 7}}});
    wire::RoomPropertiesChanged props;
    props.properties = {{"m", 2}, {"bt", std::string("x")}};
    props.open = false;
    pipe->says(props);
    RealtimePlayer inactive = member(1, "First");
    inactive.isInactive = true;
    pipe->says(wire::PlayerLeft{inactive});
    pipe->says(wire::MasterSwitched{2});
    service();
    EXPECT_EQ(log.joined(), "entered:3 roomProps inactive:1 newMaster:2");

    const RoomState* room = client.currentRoom();
    ASSERT_EQ(room->playerCount(), 3) << "an inactive member keeps its seat";
    EXPECT_TRUE(room->players[0].isInactive);
    EXPECT_EQ(room->players[2].nickName, "Renamed");
    EXPECT_EQ(room->players[2].properties.at("avatar"), PropertyValue(7));
    EXPECT_EQ(*room->property("bt"), PropertyValue(std::string("x")));
    EXPECT_FALSE(room->isOpen);
    EXPECT_TRUE(client.isMasterClient());

    // Back from inactive: the same place in the list; then gone for good.
    pipe->says(wire::PlayerEntered{member(1, "First")});
    pipe->says(wire::PlayerLeft{member(3, "Renamed")});
    service();
    ASSERT_EQ(room->playerCount(), 2);
    EXPECT_EQ(room->players[0].actorNumber, 1);
    EXPECT_FALSE(room->players[0].isInactive);
    EXPECT_EQ(room->players[1].actorNumber, 2);
}

TEST_F(FrameTest, EventsCarryTheStampedSenderAndRaiseNeedsARoom) {
    atMaster();
    EXPECT_FALSE(client.raiseEvent(50, 4, true)) << "outside a room";
    EXPECT_EQ(pipe->countSent<wire::Raise>(), 0);
    inRoom();
    ASSERT_TRUE(client.raiseEvent(50, std::string("3;1"), false));
    const auto raise = pipe->lastSent<wire::Raise>();
    EXPECT_EQ(raise->code, 50);
    EXPECT_EQ(raise->payload, EventPayload(std::string("3;1")));
    EXPECT_FALSE(raise->reliable);

    pipe->says(wire::Event{179, 2, 1, "user-First"});
    service();
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].senderActor, 1);
    EXPECT_EQ(log.events[0].senderUserId, "user-First");
    EXPECT_EQ(log.events[0].payload, EventPayload(2));
}

TEST_F(FrameTest, LeavingReportsTheRoomThenTheMasterServer) {
    inRoom();
    ASSERT_TRUE(client.leaveRoom(false));
    EXPECT_FALSE(client.inRoom());
    EXPECT_FALSE(client.leaveRoom(false));
    pipe->says(wire::LeftRoom{});
    service();
    EXPECT_EQ(log.joined(), "leftRoom master");
    EXPECT_EQ(client.currentRoom(), nullptr);
    EXPECT_FALSE(client.reconnectAndRejoin()) << "a room left for good is not rejoined";
}

TEST_F(FrameTest, EachRefusedRequestReachesItsOwnCallbackWithTheServersCode) {
    struct Case {
        wire::FailedOp op;
        std::function<bool(RealtimeClient&)> ask;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {wire::FailedOp::JoinRandom, [](RealtimeClient& c) { return c.joinRandomRoom({{"m", 0}}, 4); },
         "randomFailed:" + std::to_string(wire::kNoRandomMatchFound)},
        {wire::FailedOp::Create, [](RealtimeClient& c) { return c.createRoom("R", {}); },
         "createFailed:" + std::to_string(wire::kGameIdAlreadyExists)},
        {wire::FailedOp::Join, [](RealtimeClient& c) { return c.joinRoom("R"); },
         "joinFailed:" + std::to_string(wire::kGameFull)},
        {wire::FailedOp::JoinOrCreate, [](RealtimeClient& c) { return c.joinOrCreateRoom("R", {}); },
         "joinFailed:" + std::to_string(wire::kNickNameRefused)},
    };
    const std::vector<short> codes = {wire::kNoRandomMatchFound, wire::kGameIdAlreadyExists, wire::kGameFull,
                                      wire::kNickNameRefused};
    atMaster();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].expected);
        ASSERT_TRUE(cases[i].ask(client));
        pipe->says(wire::OpFailed{cases[i].op, codes[i], "no"});
        service();
        EXPECT_EQ(log.joined(), cases[i].expected);
        EXPECT_TRUE(client.isConnectedAndReady()) << "ready to ask again";
        log.clear();
    }
    // A refused nick-name change is only logged: there is no callback for it.
    pipe->says(wire::OpFailed{wire::FailedOp::SetPlayer, wire::kNickNameRefused, "no"});
    service();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(FrameTest, FramesThatMakeNoSenseAreLoggedAndChangeNothing) {
    inRoom();
    const std::vector<std::string> frames = {
        "",
        "not json",
        "[1,2]",
        R"({"ev":"noSuchKind"})",
        R"({"ev":"event","code":"fifty","sender":1})",
        std::string(wire::kMaxFrameBytes + 1, ' '),
        wire::encode(wire::ServerMessage{wire::PlayerLeft{member(9, "Nobody")}}),
        wire::encode(wire::ServerMessage{wire::MasterSwitched{9}}),
        wire::encode(wire::ServerMessage{wire::PlayerPropertiesChanged{9, std::nullopt, {{"a", 1}}}}),
        wire::encode(wire::ServerMessage{wire::Welcome{}}),
        wire::encode(wire::ServerMessage{wire::Joined{}}),
        wire::encode(wire::ServerMessage{wire::Error{wire::kOperationInvalid, "refused"}}),
    };
    const RoomState before = *client.currentRoom();
    const std::size_t linesBefore = device.log().lines().size();
    for (const std::string& frame : frames) pipe->frame(frame);
    service();
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    const RoomState& after = *client.currentRoom();
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.masterActor, before.masterActor);
    ASSERT_EQ(after.playerCount(), before.playerCount());
    EXPECT_TRUE(after.players[0].properties.empty());
    EXPECT_EQ(device.log().lines().size() - linesBefore, frames.size()) << "one log line per frame";
    EXPECT_TRUE(client.isConnectedAndReady());
}

TEST_F(FrameTest, OnlyTheWelcomeCountsBeforeTheWelcome) {
    client.connectUsingSettings();
    pipe->opened();
    pipe->says(wire::Joined{});
    pipe->says(wire::Event{50, 1, 1, "u"});
    service();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(client.inRoom());
}

TEST_F(FrameTest, ClosedConnectionIsReportedWithItsCause) {
    // Never opened.
    client.connectUsingSettings();
    pipe->closed("refused");
    service();
    EXPECT_EQ(log.joined(), "disconnected:ConnectFailed");
    EXPECT_TRUE(client.isDisconnected());
    log.clear();

    // Closed by the far end, in a room: the room is gone, the last room kept.
    inRoom();
    pipe->closed("server went away");
    service();
    EXPECT_EQ(log.joined(), "disconnected:ServerDisconnect");
    EXPECT_EQ(client.currentRoom(), nullptr);
    log.clear();

    // Closed by us: reported once the pipe confirms.
    atMaster();
    client.disconnect();
    EXPECT_FALSE(client.isDisconnected()) << "still closing";
    service();
    EXPECT_TRUE(log.lines.empty());
    pipe->closed("bye");
    service();
    EXPECT_EQ(log.joined(), "disconnected:ClientDisconnect");
    EXPECT_TRUE(client.isDisconnected());
}

TEST_F(FrameTest, ReconnectAndRejoinAsksForTheLastRoomAfterTheWelcome) {
    EXPECT_FALSE(client.reconnectAndRejoin()) << "no room yet";
    inRoom();
    pipe->closed("lost");
    service();
    log.clear();
    ASSERT_TRUE(client.reconnectAndRejoin());
    pipe->opened();
    service();
    EXPECT_EQ(pipe->countSent<wire::Rejoin>(), 0) << "only after the welcome";
    pipe->says(wire::Welcome{});
    service();
    ASSERT_EQ(pipe->countSent<wire::Rejoin>(), 1);
    EXPECT_EQ(pipe->lastSent<wire::Rejoin>()->name, "R");
    EXPECT_EQ(pipe->lastSent<wire::Rejoin>()->seatToken, "token-R-2");
    wire::Joined joined;
    joined.room.name = "R";
    joined.room.masterActor = 2;
    joined.room.players = {member(2, "Me")};
    joined.actorNumber = 2;
    pipe->says(joined);
    service();
    EXPECT_EQ(log.joined(), "master joined");
    EXPECT_TRUE(client.isMasterClient());
}

TEST_F(FrameTest, IdentityChangesTravelOnceTheConnectionIsOpen) {
    client.setNickName("Early");
    EXPECT_TRUE(pipe->sent.empty());
    inRoom();
    EXPECT_EQ(pipe->lastSent<wire::Hello>()->nickName, "Early");
    client.setNickName("Later");
    client.setLocalPlayerProperties({{"avatar", 2}});
    const auto change = pipe->lastSent<wire::SetPlayer>();
    ASSERT_TRUE(change);
    EXPECT_FALSE(change->nickName);
    EXPECT_EQ(change->properties.at("avatar"), PropertyValue(2));
    EXPECT_EQ(pipe->countSent<wire::SetPlayer>(), 2);
    EXPECT_EQ(client.nickName(), "Later");
}

TEST_F(FrameTest, OfflineModeIsTheLocalRoomAndSendsNothing) {
    client.setOfflineMode(true);
    EXPECT_TRUE(client.offlineMode());
    EXPECT_TRUE(client.isConnectedAndReady());
    ASSERT_TRUE(client.createRoom("", RoomOptions{}));
    service();
    EXPECT_EQ(log.joined(), "master created joined");
    ASSERT_TRUE(client.currentRoom());
    EXPECT_TRUE(client.isMasterClient());
    EXPECT_TRUE(client.raiseEvent(50, 1, true));
    EXPECT_EQ(pipe->opens, 0);
    EXPECT_TRUE(pipe->sent.empty());
    log.clear();

    // Leaving offline mode as the menu does when the network returns.
    client.disconnect();
    service();
    EXPECT_EQ(log.joined(), "disconnected:ClientDisconnect");
    EXPECT_FALSE(client.offlineMode());
    EXPECT_TRUE(client.isDisconnected());
    EXPECT_TRUE(client.reconnect());
    EXPECT_EQ(pipe->opens, 1);
}

// ---------------------------------------------------------------- keep-alive

class KeepAliveTest : public FrameTest {
protected:
    KeepAliveTest() {
        client.setClock([this] { return now; });
        client.setKeepAliveInBackground(300);
    }
    void after(std::chrono::milliseconds dt) { now += dt; }

    NetworkRealtimeClient::Clock::time_point now{};
};

TEST_F(KeepAliveTest, PausedAppPingsEveryFewSecondsUntilTheKeepAliveRunsOut) {
    inRoom();
    client.setPaused(true);
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 1) << "a ping as the app goes away";
    // A host that still services a paused client (the simulator) needs no timer.
    for (int second = 1; second <= 10; ++second) {
        after(1000ms);
        service();
    }
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 6);
    EXPECT_EQ(pipe->closes, 0);

    after(std::chrono::seconds(290));
    service();
    EXPECT_EQ(pipe->closes, 1) << "300 s away: given up";
    pipe->closed("closed by the client");
    client.setPaused(false);
    service();
    EXPECT_EQ(log.joined(), "disconnected:Timeout");
}

TEST_F(KeepAliveTest, AResumeAfterTheKeepAliveGivesTheConnectionUp) {
    struct Case {
        std::chrono::seconds away;
        bool lost;
    };
    for (const Case c : {Case{299s, false}, Case{301s, true}}) {
        SCOPED_TRACE(c.away.count());
        atMaster();
        client.setPaused(true);
        after(c.away);  // frozen: neither a timer nor frames ran
        client.setPaused(false);
        EXPECT_EQ(pipe->closes, c.lost ? 1 : 0);
        pipe->closed("closed by the client");
        service();
        EXPECT_EQ(log.joined(), c.lost ? "disconnected:Timeout" : "disconnected:ServerDisconnect");
        log.clear();
        pipe->closes = 0;
    }
}

// A timer that the test ticks by hand, standing for the network thread's.
class ManualTimer : public KeepAliveTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()> t) override { tick = std::move(t); }
    void stop() override { tick = nullptr; }
    std::function<void()> tick;
};

TEST(KeepAliveTimerTest, TheTimerRunsOnlyWhilePausedAndNotAtAll) {
    Device device{deviceNamed("timer")};
    Device::Scope scope(device);
    auto pipe = std::make_shared<ReplayTransport>();
    auto timer = std::make_shared<ManualTimer>();
    NetworkRealtimeClient client(pipe, "ws://test/", timer);
    NetworkRealtimeClient::Clock::time_point now{};
    client.setClock([&] { return now; });

    client.setKeepAliveInBackground(0);  // no keep-alive: nothing to time
    client.setPaused(true);
    EXPECT_FALSE(timer->tick);
    client.setPaused(false);

    client.setKeepAliveInBackground(30);
    client.connectUsingSettings();
    pipe->opened();
    pipe->says(wire::Welcome{});
    client.service();
    client.setPaused(true);
    ASSERT_TRUE(timer->tick);
    now += 2s;
    timer->tick();
    EXPECT_EQ(pipe->countSent<wire::Ping>(), 2);
    now += 30s;
    timer->tick();
    EXPECT_EQ(pipe->closes, 1);
    client.setPaused(false);
    EXPECT_FALSE(timer->tick) << "stopped on resume";
}


// ---------------------------------------------------------------- transport

TEST(BeastTransportTest, AddressesAreReadOrRefusedWhole) {
    struct Case {
        const char* url;
        const char* host;  // null: refused
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:8080/", "127.0.0.1", "8080", "/"},
        {"ws://game.example:9000/rt/v1", "game.example", "9000", "/rt/v1"},
        {"ws://localhost", "localhost", "80", "/"},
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
        ASSERT_EQ(address.has_value(), c.host != nullptr);
        if (!address) continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->path, c.path);
    }
}

TEST(BeastTransportTest, EveryOpenEndsInOneClosedEvenWhenNothingListens) {
    NetworkThread network;
    BeastTransport transport(network);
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
    transport.open("not an address");
    auto seen = closedWithin(1s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TransportEvent::Kind::Closed);

    // A port nobody listens on (a server that has just stopped).
    std::uint16_t port = 0;
    {
        testing::ServerProcess server;
        port = server.port();
    }
    transport.open("ws://127.0.0.1:" + std::to_string(port) + "/");
    transport.send("{}");  // dropped with the connection, never stuck
    seen = closedWithin(5s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TransportEvent::Kind::Closed);
    EXPECT_EQ(transport.pendingFrames(), 0u);

    // Closed by us before it could open: still exactly one Closed.
    transport.open("ws://127.0.0.1:" + std::to_string(port) + "/");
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
    LiveDevice(const std::string& name, NetworkThread& network, const std::string& url) : device_(deviceNamed(name)) {
        installNetworkClient(device_, network, url);
        client = networkClientOf(device_);
        client->addCallbackTarget(&log);
        client->setAuthUserId("user-" + name);
        client->setNickName(name);
    }
    ~LiveDevice() { client->removeCallbackTarget(&log); }

    void frame() {
        Device::Scope scope(device_);
        device_.tick(1.0 / 60);
        client->service();
    }
    const RealtimePlayer* player(int actor) const {
        const RoomState* room = client->currentRoom();
        if (!room) return nullptr;
        for (const RealtimePlayer& p : room->players)
            if (p.actorNumber == actor) return &p;
        return nullptr;
    }

    NetworkRealtimeClient* client = nullptr;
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
            alice.frame();
            bob.frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    bool until(LiveDevice& d, const std::string& line, std::chrono::milliseconds limit = 5s) {
        return until([&] { return d.log.has(line); }, limit);
    }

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
        bothInLobby();
        ASSERT_TRUE(alice.client->createRoom(name, options));
        ASSERT_TRUE(until(alice, "joined")) << alice.log.joined();
        ASSERT_TRUE(bob.client->joinRoom(name));
        ASSERT_TRUE(until([&] { return bob.log.has("joined") && alice.log.has("entered:2"); }))
            << alice.log.joined() << " / " << bob.log.joined();
    }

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
    EXPECT_EQ(bob.log.events[0].senderUserId, "user-Alice");
    EXPECT_EQ(bob.log.events[0].payload, EventPayload(6));
    EXPECT_TRUE(alice.log.events.empty()) << "the sender does not hear itself";

    alice.log.clear();
    bob.log.clear();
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
    ASSERT_TRUE(until([&] { return bob.log.has("joined") && alice.log.has("entered:2"); }))
        << alice.log.joined() << " / " << bob.log.joined();
    EXPECT_EQ(bob.log.joined(), "disconnected:ClientDisconnect master joined");
    EXPECT_EQ(bob.client->localActorNumber(), 2) << "the same seat";
    EXPECT_FALSE(alice.player(2)->isInactive);

    ASSERT_TRUE(bob.client->raiseEvent(51, std::string("back"), true));
    ASSERT_TRUE(until(alice, "event:51"));
    EXPECT_EQ(alice.log.events.back().senderActor, 2);
}

TEST_F(LiveServerTest, RefusedJoinsReachTheCallbacksWithTheServersCodes) {
    bob.client->setNickName("Alice");  // worn by someone in the room he tries
    bothInLobby();
    RoomOptions options;
    options.maxPlayers = 2;
    ASSERT_TRUE(alice.client->createRoom("table-3", options));
    ASSERT_TRUE(until(alice, "joined"));

    struct Case {
        std::function<bool()> ask;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[&] { return bob.client->joinRoom("nowhere"); }, "joinFailed:" + std::to_string(wire::kGameDoesNotExist)},
        {[&] { return bob.client->createRoom("table-3", {}); },
         "createFailed:" + std::to_string(wire::kGameIdAlreadyExists)},
        {[&] { return bob.client->joinRandomRoom({{"m", 9}}, 4); },
         "randomFailed:" + std::to_string(wire::kNoRandomMatchFound)},
        {[&] { return bob.client->joinRoom("table-3"); }, "joinFailed:" + std::to_string(wire::kNickNameRefused)},
        {[&] {
             alice.client->setRoomOpen(false);
             if (!until(alice, "roomProps")) return false;
             return bob.client->joinRoom("table-3");
         },
         "joinFailed:" + std::to_string(wire::kGameClosed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        bob.log.clear();
        ASSERT_TRUE(c.ask());
        ASSERT_TRUE(until([&] { return !bob.log.lines.empty(); })) << "no answer";
        EXPECT_EQ(bob.log.joined(), c.expected);
        EXPECT_FALSE(bob.client->inRoom());
    }

    // Joins by name are counted: the next few are refused for a while.
    bool limited = false;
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
    ASSERT_TRUE(until([&] {
        return alice.log.has("disconnected:ServerDisconnect") && bob.log.has("disconnected:ServerDisconnect");
    })) << alice.log.joined() << " / " << bob.log.joined();
    EXPECT_TRUE(alice.client->isDisconnected());
    EXPECT_EQ(bob.client->currentRoom(), nullptr);

    alice.log.clear();
    ASSERT_TRUE(alice.client->reconnect());
    ASSERT_TRUE(until(alice, "disconnected:ConnectFailed")) << alice.log.joined();
}

TEST_F(LiveServerTest, APausedDeviceStaysUntilItsKeepAliveRunsOut) {
    RoomOptions options;
    options.playerTtlMs = 30000;
    bothInRoom("table-5", options);
    alice.log.clear();

    // Paused with frames still running a little: pings keep it in.
    bob.client->setKeepAliveInBackground(300);
    bob.client->setPaused(true);
    EXPECT_FALSE(until([&] { return !alice.log.lines.empty(); }, 1500ms)) << alice.log.joined();
    bob.client->setPaused(false);
    EXPECT_TRUE(bob.client->isConnectedAndReady());

    // Paused with no frames at all: the network thread gives up after 1 s.
    bob.client->setKeepAliveInBackground(1);
    bob.client->setPaused(true);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!alice.log.has("inactive:2") && std::chrono::steady_clock::now() < deadline) {
        alice.frame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(alice.log.has("inactive:2")) << alice.log.joined();
    bob.log.clear();
    bob.client->setPaused(false);
    ASSERT_TRUE(until(bob, "disconnected:Timeout")) << bob.log.joined();
}

}  // namespace
}  // namespace parvanta
