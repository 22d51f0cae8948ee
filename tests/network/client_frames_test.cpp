// The native client's handling of server frames: connection, rooms and their
// members, events, refusals, malformed frames, closing, rejoin, identity and
// offline mode, fed from a replay pipe.
#include <functional>

#include "network/client_test_support.h"

namespace parvanta {
namespace {

using testing::CallbackLog;
using testing::FrameTest;
using testing::member;

// Walks through the three stages of connecting. After connectUsingSettings() the client is neither
// disconnected nor connected; once the pipe opens it is connected and has sent its hello, but is
// not ready; the welcome makes it ready and brings the first callback.
TEST_F(FrameTest, ConnectsWithHelloAndReportsTheMasterOnlyOnWelcome) {
    client.setGameVersion("1");
    client.setLocalPlayerProperties({{"avatar", 3}});
    // The setter counts seconds while the hello carries milliseconds: 300 here must arrive as
    // 300000 in keepAliveMs.
    client.setKeepAliveInBackground(300);
    EXPECT_TRUE(client.isDisconnected());
    ASSERT_TRUE(client.connectUsingSettings());
    EXPECT_FALSE(client.connectUsingSettings()) << "one connection at a time";
    // The refused second call must not have touched the pipe either.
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

// The second target is registered when the welcome arrives and removed before service() runs. It
// must hear nothing: what counts is who is registered at delivery, not at arrival.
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
    // The order 3, 1, 2 must survive as it is; a client that sorted its members by actor number
    // would fail the checks below.
    joined.room.players = {member(3, "Third"), member(1, "Me"), member(2, "Second")};
    // isLocal does not travel, so the client has to find itself by this number: actor 1 is the
    // second entry, hence players[1] is the one marked below.
    joined.actorNumber = 1;
    // This flag adds the created callback, which comes before the joined one. A Joined without it
    // gives "joined" alone, as after the rejoin further down.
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
    // Changes the member in the room but adds no line to the log: five frames are sent and four
    // callbacks are expected.
    pipe->says(wire::PlayerPropertiesChanged{3, std::string("Renamed"), {{"avatar", 7}}});
    wire::RoomPropertiesChanged props;
    props.properties = {{"m", 2}, {"bt", std::string("x")}};
    // An optional flag, where false is a value of its own and not the same as unset: the room must
    // end up closed.
    props.open = false;
    pipe->says(props);
    RealtimePlayer inactive = member(1, "First");
    // This flag decides what PlayerLeft does to the list. With it the member stays and is marked,
    // so the count is 2 + 1 = 3; without it, as for actor 3 below, the entry is removed.
    inactive.isInactive = true;
    pipe->says(wire::PlayerLeft{inactive});
    pipe->says(wire::MasterSwitched{2});
    service();
    EXPECT_EQ(log.joined(), "entered:3 roomProps inactive:1 newMaster:2");

    // The pointer is read again after the second service() below, so the test relies on the client
    // updating the same room object in place while it stays in the room.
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

// Frames that arrive together are still told one by one: a guest that joins
// and hears the next member enter in the same poll must not find that member
// in the room list already (it would seat him twice).
TEST_F(FrameTest, EachCallbackSeesTheRoomAsItsOwnFrameLeftIt) {
    // Notes the member list from inside each callback. Looking at currentRoom() after service()
    // would show the final state alone and miss what a callback saw on the way.
    class RoomWatcher : public RealtimeCallbacks {
    public:
        explicit RoomWatcher(const RealtimeClient& client) : client_(client) {}
        void onJoinedRoom() override { see("joined"); }
        void onPlayerEnteredRoom(const RealtimePlayer& p) override { see("entered:" + std::to_string(p.actorNumber)); }
        void onPlayerLeftRoom(const RealtimePlayer& p) override { see("left:" + std::to_string(p.actorNumber)); }
        void onLeftRoom() override { see("leftRoom"); }
        std::vector<std::string> seen;

    private:
        // Builds one line per callback, such as "entered:3 [ 1 2 3 ]". Each number brings its own
        // leading space, so an empty list gives "leftRoom [ ]".
        void see(const std::string& what) {
            std::string players;
            // There is no room left when onLeftRoom is called, so the pointer is null and the list
            // stays empty.
            if (const RoomState* room = client_.currentRoom())
                for (const RealtimePlayer& p : room->players) players += " " + std::to_string(p.actorNumber);
            seen.push_back(what + " [" + players + " ]");
        }
        const RealtimeClient& client_;
    };
    RoomWatcher watcher(client);
    client.addCallbackTarget(&watcher);
    atMaster();
    ASSERT_TRUE(client.joinRoom("R"));
    wire::Joined joined;
    joined.room.name = "R";
    joined.room.masterActor = 1;
    joined.room.players = {member(1, "First"), member(2, "Me")};
    joined.actorNumber = 2;
    pipe->says(joined);
    pipe->says(wire::PlayerEntered{member(3, "Third")});
    pipe->says(wire::PlayerLeft{member(1, "First")});
    pipe->says(wire::LeftRoom{});
    // One call delivers all four frames. Had the client applied them all before telling anyone,
    // the joined line would already show an empty list.
    service();
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"joined [ 1 2 ]", "entered:3 [ 1 2 3 ]", "left:1 [ 2 3 ]",
                                                      "leftRoom [ ]"}));
    // The watcher is a local of this test while the client belongs to the fixture, so the client
    // must not be left with a pointer to it.
    client.removeCallbackTarget(&watcher);
}

// A callback that loads another scene holds the frames behind its own until
// that scene is in place: the new scene's objects are the ones to hear them
// (the match messages that come right behind the match start).
TEST_F(FrameTest, FramesBehindOneThatLoadsASceneWaitForTheNewScene) {
    class SceneLoader : public RealtimeCallbacks {
    public:
        void onEvent(const RealtimeEvent& event) override {
            // Reacts to code 171 alone; the event 181 and the entering player queued behind it are
            // the frames that have to be held back.
            if (event.code == 171) Device::current().engine().loadScene("Match");
        }
    };
    SceneLoader loader;
    client.addCallbackTarget(&loader);
    // An empty scene will do: the test needs the change of scene, not its content.
    device.engine().registerScene("Match", [](Engine&) {});
    inRoom();
    pipe->says(wire::Event{171, {}, 1, "user-First"});
    pipe->says(wire::Event{181, std::string("Me;1;"), 1, "user-First"});
    pipe->says(wire::PlayerEntered{member(3, "Third")});
    // The first of three polls. This one delivers event 171 and stops there, the second finds the
    // scene change still outstanding and delivers nothing, and the third, after the tick, hands
    // over the rest in order.
    service();
    EXPECT_EQ(log.joined(), "event:171");
    EXPECT_TRUE(client.hasPendingCallbacks()) << "the headless device must not sleep past them";
    service();
    EXPECT_EQ(log.joined(), "event:171") << "held until the scene is in place";
    EXPECT_EQ(client.currentRoom()->playerCount(), 2) << "a held frame has changed nothing yet";
    device.tick(0.016);  // the scene change applies at the end of the frame
    service();
    EXPECT_EQ(log.joined(), "event:171 event:181 entered:3");
    EXPECT_EQ(client.currentRoom()->playerCount(), 3);
    EXPECT_FALSE(client.hasPendingCallbacks());
    client.removeCallbackTarget(&loader);
}

TEST_F(FrameTest, EventsCarryTheStampedSenderAndRaiseNeedsARoom) {
    atMaster();
    // A refused event is reported by the return value and nothing is sent, rather than being kept
    // for the next room.
    EXPECT_FALSE(client.raiseEvent(50, 4, true)) << "outside a room";
    EXPECT_EQ(pipe->countSent<wire::Raise>(), 0);
    inRoom();
    // Passes false because Raise::reliable defaults to true: a flag lost on the way would show up
    // in the check below.
    ASSERT_TRUE(client.raiseEvent(50, std::string("3;1"), false));
    const auto raise = pipe->lastSent<wire::Raise>();
    EXPECT_EQ(raise->code, 50);
    EXPECT_EQ(raise->payload, EventPayload(std::string("3;1")));
    EXPECT_FALSE(raise->reliable);

    // The sender named here is actor 1, not the local player, and must reach the callback
    // unchanged along with the integer payload.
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
    // The client counts itself out of the room as soon as the request is made, so a second leave
    // is refused, while the callbacks wait for the server's LeftRoom.
    EXPECT_FALSE(client.inRoom());
    EXPECT_FALSE(client.leaveRoom(false));
    pipe->says(wire::LeftRoom{});
    service();
    // The connection stayed open throughout, so the master callback follows the leave without
    // another welcome.
    EXPECT_EQ(log.joined(), "leftRoom master");
    EXPECT_EQ(client.currentRoom(), nullptr);
    EXPECT_FALSE(client.reconnectAndRejoin()) << "a room left for good is not rejoined";
}

// Each case makes a request, has the server refuse it and expects one callback with the code.
// JoinRandom and Create have callbacks of their own, while Join and JoinOrCreate share the join
// failure.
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
    // Matched to the cases by index, so a new case needs its code at the same position here; the
    // same code also stands in the expected text.
    const std::vector<short> codes = {wire::kNoRandomMatchFound, wire::kGameIdAlreadyExists, wire::kGameFull,
                                      wire::kNickNameRefused};
    atMaster();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].expected);
        // Also proves that the refusal before it ended the pending join, since a request made
        // while one is under way returns false.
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
    // The first six cannot be decoded: empty, not JSON, not an object, an unknown kind, a code of
    // the wrong type, and 16 * 1024 + 1 = 16385 bytes, one over the limit. Three more decode well
    // but name actor 9, whom the room does not have. Then come a second welcome, a default Joined
    // whose actor number 0 is below kActor, and an error notice from the server.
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
    // A copy, because currentRoom() points at the client's own state, which the frames below could
    // change.
    const RoomState before = *client.currentRoom();
    const std::size_t linesBefore = device.log().lines().size();
    // Hands over raw text where says() takes a message, since several of these frames are ones no
    // message encodes to.
    for (const std::string& frame : frames) pipe->frame(frame);
    service();
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    const RoomState& after = *client.currentRoom();
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.masterActor, before.masterActor);
    ASSERT_EQ(after.playerCount(), before.playerCount());
    // The property change for the unknown actor 9 must not have landed on another member.
    EXPECT_TRUE(after.players[0].properties.empty());
    // Twelve frames, twelve new lines: a frame dropped silently would fail this as surely as one
    // logged twice.
    EXPECT_EQ(device.log().lines().size() - linesBefore, frames.size()) << "one log line per frame";
    EXPECT_TRUE(client.isConnectedAndReady());
}

// With the pipe open but no welcome yet, frames that belong to a room must neither seat the client
// nor reach a callback.
TEST_F(FrameTest, OnlyTheWelcomeCountsBeforeTheWelcome) {
    client.connectUsingSettings();
    pipe->opened();
    pipe->says(wire::Joined{});
    pipe->says(wire::Event{50, 1, 1, "u"});
    service();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(client.inRoom());
}

// Closes the connection in three situations and expects a different cause for each. The cause
// follows from where the client stood, before opening, open, or closing by its own wish; the text
// given to closed() does not show in the callback.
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
    // Starts the closing but does not finish it: the client is not yet disconnected, and the
    // service() below has nothing to report until the pipe says closed.
    client.disconnect();
    EXPECT_FALSE(client.isDisconnected()) << "still closing";
    service();
    EXPECT_TRUE(log.lines.empty());
    pipe->closed("bye");
    service();
    EXPECT_EQ(log.joined(), "disconnected:ClientDisconnect");
    EXPECT_TRUE(client.isDisconnected());
}

// Follows the whole path of a return: the connection is lost in a room, a new one opens and sends
// its hello, the welcome releases the Rejoin, and the server's Joined puts the client back in its
// room.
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
    // Both the name and the token date from the stay before the connection was lost, so the client
    // has to keep them past the disconnect; the token is what proves the seat.
    EXPECT_EQ(pipe->lastSent<wire::Rejoin>()->seatToken, "token-R-2");
    wire::Joined joined;
    joined.room.name = "R";
    joined.room.masterActor = 2;
    joined.room.players = {member(2, "Me")};
    joined.actorNumber = 2;
    pipe->says(joined);
    service();
    // The return runs through the usual callbacks, first master and then joined, and without
    // created since the frame does not set it.
    EXPECT_EQ(log.joined(), "master joined");
    EXPECT_TRUE(client.isMasterClient());
}

// A room the connection lost and the game then gave up (a match abandoned)
// is not asked for again; one left only for now still is.
TEST_F(FrameTest, ARoomLeftForGoodAfterTheConnectionWentIsNotRejoined) {
    for (const bool forGood : {true, false}) {
        SCOPED_TRACE(forGood ? "left for good" : "left for now");
        inRoom();
        pipe->closed("lost");
        service();
        // Returns false in both rounds, yet the call still has its effect: leaving for good makes
        // the client forget the room, leaving as inactive keeps it for the rejoin in the next
        // line.
        EXPECT_FALSE(client.leaveRoom(/*becomeInactive=*/!forGood)) << "nothing to send on a closed connection";
        EXPECT_EQ(client.reconnectAndRejoin(), !forGood);
        // In the other round reconnectAndRejoin() has already started a connection; here it
        // refused, so a plain reconnect() is needed to reach the welcome and show that no Rejoin
        // follows it.
        if (forGood) {
            ASSERT_TRUE(client.reconnect());
        }
        pipe->opened();
        pipe->says(wire::Welcome{});
        service();
        EXPECT_EQ(pipe->countSent<wire::Rejoin>(), forGood ? 0 : 1);
        // Brings the client back to disconnected for the next round. The list of sent messages is
        // emptied too, so that countSent starts again from zero.
        client.disconnect();
        pipe->closed("done");
        service();
        pipe->sent.clear();
    }
}

TEST_F(FrameTest, IdentityChangesTravelOnceTheConnectionIsOpen) {
    // Set before there is a connection, so nothing can be sent yet; the name waits and goes out
    // with the hello.
    client.setNickName("Early");
    EXPECT_TRUE(pipe->sent.empty());
    inRoom();
    EXPECT_EQ(pipe->lastSent<wire::Hello>()->nickName, "Early");
    client.setNickName("Later");
    client.setLocalPlayerProperties({{"avatar", 2}});
    const auto change = pipe->lastSent<wire::SetPlayer>();
    ASSERT_TRUE(change);
    // The latest message comes from the properties setter and leaves the name unset: each setter
    // sends a message with its own change, which is why two are counted below.
    EXPECT_FALSE(change->nickName);
    EXPECT_EQ(change->properties.at("avatar"), PropertyValue(2));
    EXPECT_EQ(pipe->countSent<wire::SetPlayer>(), 2);
    EXPECT_EQ(client.nickName(), "Later");
}

// Offline, the client plays the server's part itself: the room, its master and the callbacks come
// about without the pipe being opened.
TEST_F(FrameTest, OfflineModeIsTheLocalRoomAndSendsNothing) {
    client.setOfflineMode(true);
    EXPECT_TRUE(client.offlineMode());
    EXPECT_TRUE(client.isConnectedAndReady());
    ASSERT_TRUE(client.createRoom("", RoomOptions{}));
    service();
    // The same callbacks in the same order as online, and like those they are delivered by
    // service().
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
    // disconnect() also ends offline mode, without a call to setOfflineMode(false); the
    // reconnect() below therefore opens the pipe, for the first time in this test.
    EXPECT_FALSE(client.offlineMode());
    EXPECT_TRUE(client.isDisconnected());
    EXPECT_TRUE(client.reconnect());
    EXPECT_EQ(pipe->opens, 1);
}

}  // namespace
}  // namespace parvanta

namespace parvanta {
namespace {

using testing::FrameTest;

// Social requests go out only on a ready connection; social events reach the
// targets from service(), in order, like the room callbacks.
TEST_F(FrameTest, SocialRequestsNeedAReadyConnectionAndEventsReachTheTargets) {
    // Keeps the messages themselves instead of text lines, so the test can look into the variant.
    struct SocialLog : RealtimeCallbacks {
        std::vector<wire::SocialEventMessage> heard;
        void onSocialEvent(const wire::SocialEventMessage& m) override { heard.push_back(m); }
    } social;
    client.addCallbackTarget(&social);
    EXPECT_FALSE(client.sendSocial(wire::Subscribe{std::string(wire::kInvitationsChannel)}));
    atMaster();
    ASSERT_TRUE(client.sendSocial(wire::Subscribe{std::string(wire::kInvitationsChannel)}));
    EXPECT_EQ(pipe->lastSent<wire::Subscribe>()->channel, "invitationsChannel");

    pipe->says(wire::Subscribed{"invitationsChannel"});
    pipe->says(wire::FriendStatus{"u-2", wire::kStatusOnline});
    // Social events wait for service() as room callbacks do.
    EXPECT_TRUE(social.heard.empty());
    service();
    ASSERT_EQ(social.heard.size(), 2u);
    // Checks the order as well: std::get throws if the second message heard is not a FriendStatus.
    EXPECT_EQ(std::get<wire::FriendStatus>(social.heard[1]).userId, "u-2");

    // Takes effect on requests at once, with no service() in between, although the client was
    // connected and ready just before.
    client.setOfflineMode(true);
    EXPECT_FALSE(client.sendSocial(wire::ListFriends{})) << "offline play has no social services";
}

}  // namespace
}  // namespace parvanta
