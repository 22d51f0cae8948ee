/*
 * Checks that realtime messages become the expected JSON text and come back without loss, and that
 * malformed or oversized input is refused with a telling reason. The sample builders supply
 * options, players and a room. The round-trip tests encode each message, decode the frame and
 * encode it again, while a separate test compares frames with fixed text, since a symmetrical
 * mistake would survive a round trip. The refusal tests feed hand-written frames to the decoders
 * and look for a fragment of the error. The last tests exercise the JSON reader and writer
 * directly: escapes, UTF-8, 64-bit integers and limits.
 */
#include "wire/realtime_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "wire/json.h"

namespace parvanta::wire {
namespace {

// Each message written out in full, so that a field the encoder forgets shows
// up as a different text and a field the decoder forgets as a different
// re-encoding.
struct ClientCase {
    ClientMessage message;
    // May be null in the round-trip test, which then skips the text comparison and checks only
    // that the message survives. The exact-text test has no such check, so a case there needs a
    // frame.
    const char* frame;
};

// Its values must stay in step with kOptionsText, which spells out the same options as JSON.
// Changing one alone breaks the CreateRoom comparison.
RoomOptions sampleOptions() {
    RoomOptions o;
    o.maxPlayers = 4;
    o.isVisible = false;
    o.isOpen = true;
    o.playerTtlMs = 60000;
    o.emptyRoomTtlMs = 5000;
    o.customProperties = {{"m", 2}, {"t", std::string("x")}};
    o.lobbyProperties = {"m"};
    o.cleanupCacheOnLeave = false;
    o.broadcastPropsChangeToAll = true;
    return o;
}
// What sampleOptions() must encode to, in the encoder's field order. Adjacent raw strings are
// joined by the compiler, so this is one line of JSON with no break in it.
constexpr const char* kOptionsText =
    R"({"maxPlayers":4,"visible":false,"open":true,"playerTtlMs":60000,"emptyRoomTtlMs":5000,)"
    R"("props":{"m":2,"t":"x"},"lobbyProps":["m"],"cleanupCacheOnLeave":false,"broadcastPropsChangeToAll":true})";

RealtimePlayer samplePlayer(bool inactive) {
    RealtimePlayer p;
    p.actorNumber = 2;
    p.nickName = "Zoë";
    p.userId = "u-2";
    p.properties = {{"avatar", 7}};
    p.isInactive = inactive;
    return p;
}

RoomState sampleRoom() {
    RoomState room;
    room.name = "ABCD";
    room.maxPlayers = 4;
    room.isOpen = false;
    room.isVisible = true;
    room.masterActor = 1;
    room.properties = {{"m", 2}};
    room.players = {samplePlayer(false), samplePlayer(true)};
    // Both players come from the same builder with actor number 2. Renumbering the first makes the
    // two seats distinct and gives masterActor 1 a player to refer to.
    room.players[0].actorNumber = 1;
    return room;
}

// Takes each message through encode, decode and encode again, comparing text instead of structs,
// so the message types need no equality operator.
TEST(RealtimeWire, EveryClientMessageRoundTrips) {
    const std::string options = kOptionsText;
    // CreateRoom has a null frame because its text is put together from kOptionsText after the
    // loop. The empty SetRoom shows that unset optionals vanish while "props" is still written as
    // {}, and a monostate payload leaves out "data" altogether. The lowest score is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
    const std::vector<ClientCase> cases = {
        {Hello{1, "u-1", "Ana", "1.0.3", {{"avatar", 3}}},
         R"({"op":"hello","v":1,"userId":"u-1","nick":"Ana","gameVersion":"1.0.3","props":{"avatar":3}})"},
        {JoinLobby{"main"}, R"({"op":"joinLobby","lobby":"main"})"},
        {JoinRandom{{{"m", 3}}, 4}, R"({"op":"joinRandom","expected":{"m":3},"maxPlayers":4})"},
        {CreateRoom{"", sampleOptions()}, nullptr},
        {JoinRoom{"ABCD"}, R"({"op":"join","name":"ABCD"})"},
        {JoinOrCreate{"ABCD", sampleOptions()}, nullptr},
        {Rejoin{"ABCD", "9f2c"}, R"({"op":"rejoin","name":"ABCD","seatToken":"9f2c"})"},
        {LeaveRoom{true}, R"({"op":"leave","inactive":true})"},
        {SetRoom{false, std::nullopt, {{"s", std::string("go")}}}, R"({"op":"setRoom","open":false,"props":{"s":"go"}})"},
        {SetRoom{}, R"({"op":"setRoom","props":{}})"},
        {SetPlayer{std::string("Bo"), {}}, R"({"op":"setPlayer","nick":"Bo","props":{}})"},
        {Raise{200, std::int32_t{-5}, false}, R"({"op":"raise","code":200,"data":-5,"reliable":false})"},
        {Raise{1, std::string("a\"b\n\x01"), true}, R"({"op":"raise","code":1,"data":"a\"b\n\u0001","reliable":true})"},
        {Raise{0, std::monostate{}, true}, R"({"op":"raise","code":0,"reliable":true})"},
        {Ping{1234567890123}, R"({"op":"ping","t":1234567890123})"},
        {Subscribe{"invitationsChannel"}, R"({"op":"subscribe","channel":"invitationsChannel"})"},
        {SetStatus{2}, R"({"op":"setStatus","status":2})"},
        {SendPrivateMessage{"u-2", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456"},
         R"({"op":"privateMessage","to":"u-2","text":"INVITE_TO_PLAY_PRIVATE;Ann;500;123456"})"},
        {RequestFriend{"u-2"}, R"({"op":"friendRequest","to":"u-2"})"},
        {AnswerFriendRequest{"u-1", true}, R"({"op":"friendAnswer","from":"u-1","accept":true})"},
        {RemoveFriend{"u-2"}, R"({"op":"removeFriend","userId":"u-2"})"},
        {ListFriends{}, R"({"op":"friends"})"},
        {ReportScore{-2147483647 - 1}, R"({"op":"reportScore","score":-2147483648})"},
        {ShowLeaderboard{}, R"({"op":"leaderboard"})"},
        {ReportUsage{7, {{"freeFortuneSpin", "2026-12-25", 2}}},
         R"({"op":"usage","batch":7,"events":[{"name":"freeFortuneSpin","day":"2026-12-25","count":2}]})"},
    };
    // Collects the variant index of each message tried; repeats such as the three Raise cases
    // count once. The size check at the end fails if a type is added to the variant without a case
    // here.
    std::set<std::size_t> kinds;
    for (const ClientCase& c : cases) {
        kinds.insert(c.message.index());
        const std::string frame = encode(c.message);
        if (c.frame) {
            // The left side is a std::string, so this compares characters and not pointers.
            EXPECT_EQ(frame, c.frame);
        }
        std::string error;
        const std::optional<ClientMessage> back = decodeClient(frame, &error);
        // Must be an ASSERT: the lines below dereference the optional, which would be undefined if
        // decoding had failed.
        ASSERT_TRUE(back) << frame << ": " << error;
        EXPECT_EQ(back->index(), c.message.index());
        EXPECT_EQ(encode(*back), frame);
        EXPECT_EQ(json::write(*json::parse(frame)), frame);
    }
    EXPECT_EQ(encode(ClientMessage{CreateRoom{"", sampleOptions()}}),
              std::string(R"({"op":"create","name":"","options":)") + options + "}");
    EXPECT_EQ(kinds.size(), std::variant_size_v<ClientMessage>);
}

TEST(RealtimeWire, EveryServerMessageRoundTrips) {
    const RoomState room = sampleRoom();

    // Types with optional or variant content appear more than once: Event with a string and with
    // an integer payload, Leaderboard filled and empty. The text of these cases is not listed
    // here, so the loop alone proves only that both directions agree.
    const std::vector<ServerMessage> cases = {
        Welcome{1},
        LobbyJoined{"main"},
        Joined{room, 2, true, "9f2c"},
        OpFailed{FailedOp::JoinRandom, kNoRandomMatchFound, "no match"},
        OpFailed{FailedOp::SetPlayer, kNickNameRefused, "taken"},
        PlayerEntered{samplePlayer(false)},
        PlayerLeft{samplePlayer(true)},
        MasterSwitched{3},
        RoomPropertiesChanged{{{"s", 1}}, false, true},
        PlayerPropertiesChanged{2, std::string("Cy"), {{"p", std::string("q")}}},
        Event{9, std::string("move 3"), 2, "u-2"},
        Event{9, std::int32_t{42}, 1, ""},
        LeftRoom{},
        Error{kOperationInvalid, "refused"},
        Pong{-7},
        Subscribed{"invitationsChannel"},
        FriendStatus{"u-2", 2},
        PrivateMessage{"u-1", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456"},
        FriendAdded{{"u-2", "Zoë", 0}},
        FriendRemoved{"u-2"},
        FriendList{{{"u-2", "Zoë", 2}, {"u-3", "Bo", 0}}},
        Leaderboard{{{1, "Ann", 90000}, {2, "Bo", 500}}, 2, 500},
        Leaderboard{},
        UsageStored{7},
        SocialFailed{"privateMessage", kNotAFriend, "not a friend"},
    };
    // Same completeness check as for client messages: the two OpFailed, Event and Leaderboard
    // cases each add one index, and the final size must equal the number of alternatives in
    // ServerMessage.
    std::set<std::size_t> kinds;
    for (const ServerMessage& m : cases) {
        kinds.insert(m.index());
        const std::string frame = encode(m);
        std::string error;
        const std::optional<ServerMessage> back = decodeServer(frame, &error);
        ASSERT_TRUE(back) << frame << ": " << error;
        EXPECT_EQ(back->index(), m.index());
        EXPECT_EQ(encode(*back), frame);
        // The codec writes its text itself, exactly as json::write would.
        EXPECT_EQ(json::write(*json::parse(frame)), frame);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<ServerMessage>);

    EXPECT_EQ(encode(ServerMessage{Event{9, std::string("x"), 2, "u-2"}}),
              R"({"ev":"event","code":9,"data":"x","sender":2,"senderUserId":"u-2"})");
    EXPECT_EQ(encode(ServerMessage{PlayerLeft{samplePlayer(true)}}),
              R"({"ev":"playerLeft","player":{"actor":2,"nick":"Zoë","userId":"u-2","props":{"avatar":7},"inactive":true}})");
    // Looks at decoded fields directly instead of through a second encoding. The seat token is
    // left at its default here.
    const auto joined = decodeServer(encode(ServerMessage{Joined{room, 2, true}}));
    ASSERT_TRUE(joined);
    // Refers into the optional above, so it is valid only while `joined` lives.
    const RoomState& decoded = std::get<Joined>(*joined).room;
    // An ASSERT because players[1] is read next and would be out of bounds in a shorter list.
    ASSERT_EQ(decoded.players.size(), 2u);
    EXPECT_TRUE(decoded.players[1].isInactive);
    EXPECT_EQ(decoded.players[1].nickName, "Zoë");
}

// The exact text of each server kind and of the fields written only when
// set (both ways), as the protocol has always sent them: the round trips
// above would pass with fields renamed or reordered on both ends at once.
TEST(RealtimeWire, FramesKeepTheirExactText) {
    const RoomState room = sampleRoom();

    // The two Hello cases differ in the optional fields: 30000 and a non-empty secret are written,
    // while -5 and an empty secret leave both keys out. SetRoom and SetPlayer do the same for
    // optionals: a set false is written, an unset nickname is not.
    const ClientCase clientCases[] = {
        {Hello{1, "u-1", "Ana", "1.0.3", {}, 30000, "s3cret"},
         R"({"op":"hello","v":1,"userId":"u-1","nick":"Ana","gameVersion":"1.0.3","props":{},"keepAliveMs":30000,)"
         R"("secret":"s3cret"})"},
        {Hello{1, "u-1", "Ana", "", {}, -5, ""},
         R"({"op":"hello","v":1,"userId":"u-1","nick":"Ana","gameVersion":"","props":{}})"},
        {SetRoom{true, false, {}}, R"({"op":"setRoom","open":true,"visible":false,"props":{}})"},
        {SetPlayer{std::nullopt, {{"a", 1}}}, R"({"op":"setPlayer","props":{"a":1}})"},
        {Ping{-1}, R"({"op":"ping","t":-1})"},
    };
    for (const ClientCase& c : clientCases) EXPECT_EQ(encode(c.message), c.frame);

    // Error codes stand as plain numbers in the expected text, so changing a constant such as
    // kGameFull fails here even though both ends would still agree. OpFailed writes "room" and
    // "server" only in the case that sets them. RoomPropertiesChanged shows the difference between
    // nullopt, which drops "open", and false, which is written for "visible".
    const std::pair<ServerMessage, const char*> serverCases[] = {
        {Welcome{1}, R"({"ev":"welcome","v":1})"},
        {LobbyJoined{""}, R"({"ev":"lobbyJoined","lobby":""})"},
        {Joined{room, 2, true, "9f2c"},
         R"({"ev":"joined","room":{"name":"ABCD","maxPlayers":4,"open":false,"visible":true,"master":1,)"
         R"("props":{"m":2},"players":[{"actor":1,"nick":"Zoë","userId":"u-2","props":{"avatar":7},"inactive":false},)"
         R"({"actor":2,"nick":"Zoë","userId":"u-2","props":{"avatar":7},"inactive":true}]},"actor":2,"created":true,)"
         R"("seatToken":"9f2c"})"},
        {OpFailed{FailedOp::JoinOrCreate, kGameFull, "full"},
         R"({"ev":"opFailed","op":"joinOrCreate","code":32765,"message":"full"})"},
        {OpFailed{FailedOp::JoinRandom, kRoomElsewhere, "elsewhere", "R7", "ws://10.0.0.2:7350/ws"},
         R"({"ev":"opFailed","op":"joinRandom","code":32709,"message":"elsewhere","room":"R7",)"
         R"("server":"ws://10.0.0.2:7350/ws"})"},
        {PlayerEntered{samplePlayer(false)},
         R"({"ev":"playerEntered","player":{"actor":2,"nick":"Zoë","userId":"u-2","props":{"avatar":7},)"
         R"("inactive":false}})"},
        {MasterSwitched{0}, R"({"ev":"masterSwitched","actor":0})"},
        {RoomPropertiesChanged{{}, std::nullopt, false}, R"({"ev":"roomChanged","props":{},"visible":false})"},
        {PlayerPropertiesChanged{2, std::nullopt, {}}, R"({"ev":"playerChanged","actor":2,"props":{}})"},
        {Event{0, std::monostate{}, 0, ""}, R"({"ev":"event","code":0,"sender":0,"senderUserId":""})"},
        {LeftRoom{}, R"({"ev":"leftRoom"})"},
        {Error{kOperationInvalid, "refused"}, R"({"ev":"error","code":-2,"message":"refused"})"},
        {Pong{-7}, R"({"ev":"pong","t":-7})"},
    };
    for (const auto& [message, frame] : serverCases) EXPECT_EQ(encode(message), frame);
}

// Checks the reason as well as the refusal, so that a frame turned down by some other rule than
// the intended one does not pass unnoticed.
TEST(RealtimeWire, RefusesBadFrames) {
    const std::string longName(kMaxNameLength + 1, 'n');
    const std::string longText(kMaxTextPayload + 1, 't');
    std::string manyProps = R"({"op":"setRoom","props":{)";
    // The <= makes kMaxProperties + 1 entries, one too many. Only the first, with i at 0, goes
    // without a leading comma.
    for (std::size_t i = 0; i <= kMaxProperties; ++i) manyProps += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    manyProps += "}}";
    // The padding alone is kMaxFrameBytes long, so the text around it takes the frame over the
    // limit.
    std::string oversized = R"({"op":"ping","pad":")" + std::string(kMaxFrameBytes, 'x') + "\"}";
    struct Case {
        std::string frame;
        // A fragment of the expected error, so the rest of the wording may change freely.
        const char* reasonHas;
    };
    const std::vector<Case> cases = {
        {oversized, "over the limit"},
        {"", "not JSON"},
        {"{\"op\":\"ping\"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"ping\"", "not a JSON object"},
        {R"({"op":"dance"})", "unknown op"},
        {R"({"ev":"welcome","v":1})", "'op' is missing"},
        {R"({"op":7})", "'op' is missing"},
        {R"({"op":"join"})", "'name' is missing"},
        {R"({"op":"join","name":5})", "must be a string"},
        {R"({"op":"join","name":")" + longName + "\"}", "longer than"},
        {R"({"op":"hello","v":1,"userId":"u","nick":")" + longName + "\"}", "longer than"},
        {R"({"op":"raise","code":256})", "out of range"},
        {R"({"op":"raise","code":-1})", "out of range"},
        {R"({"op":"raise","code":"1"})", "must be an integer"},
        {R"({"op":"raise","code":1,"data":")" + longText + "\"}", "longer than"},
        {R"({"op":"raise","code":1,"data":[1]})", "integer or a string"},
        {R"({"op":"raise","code":1,"data":4294967296})", "32-bit"},
        {R"({"op":"raise","code":1.5})", "fractions"},
        {R"({"op":"raise","code":1e2})", "fractions"},
        {R"({"op":"leave","inactive":"yes"})", "true or false"},
        {manyProps, "more than"},
        {R"({"op":"setRoom","props":{"a":true}})", "integer or a string"},
        {R"({"op":"setRoom","props":{"a":1},"props":{}})", "duplicate key"},
        {R"({"op":"create","name":""})", "'options' is missing"},
        {R"({"op":"create","name":"","options":{"maxPlayers":4}})", "options: field 'visible'"},
        {R"({"op":"ping","t":99999999999999999999})", "64-bit"},
        {"{\"op\":\"join\",\"name\":\"\xC0\xAF\"}", "UTF-8"},
        {R"({"op":"join","name":"\ud800"})", "surrogate"},
        {R"({"op":"ping","x":[[[[[[[[[[1]]]]]]]]]]})", "nested deeper"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Cut to 80 characters so that a failure on the oversized frame does not flood the output.
        EXPECT_FALSE(decodeClient(c.frame, &error)) << c.frame.substr(0, 80);
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.frame.substr(0, 80) << " -> " << error;
    }

    std::string error;
    // The server decoder refuses bad frames too: an operation name it does not know, a room
    // lacking most of its fields, and an error code outside the accepted range.
    EXPECT_FALSE(decodeServer(R"({"ev":"opFailed","op":"fly","code":1})", &error));
    EXPECT_NE(error.find("names no operation"), std::string::npos) << error;
    EXPECT_FALSE(decodeServer(R"({"ev":"joined","room":{"name":"A"},"actor":1})", &error));
    EXPECT_FALSE(decodeServer(R"({"ev":"error","code":40000})", &error));
}

TEST(RealtimeWire, UnknownFieldsAreIgnoredSoAClientCannotNameItsSender) {
    // The two sender fields are skipped as unknown keys, within the number allowed. "reliable" is
    // absent too, and decoding still succeeds.
    const auto m = decodeClient(R"({"op":"raise","code":3,"data":1,"sender":9,"senderUserId":"boss"})");
    ASSERT_TRUE(m);
    const Raise& raise = std::get<Raise>(*m);
    EXPECT_EQ(raise.code, 3);
    // std::get throws if the payload was decoded as another type, which also fails the test.
    EXPECT_EQ(std::get<std::int32_t>(raise.payload), 1);
}

// `count` members "<prefix>0":1, "<prefix>1":1, ... joined by commas.
std::string members(const std::string& prefix, std::size_t count) {
    // Returned without braces so that callers can splice the members into an object that already
    // has some.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\":1";
    return out;
}

// `["p0","p1",...]`: `count` names in a JSON array.
std::string keyNames(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) out += (i ? ",\"p" : "\"p") + std::to_string(i) + "\"";
    return out + "]";
}

// A hostile client pads frames with keys or array items the server would
// only skip; a fair one with a full property table and a few fields from a
// newer version passes.
TEST(RealtimeWire, KeyBoundsRefuseHostileFramesAndPassFairOnes) {
    // As many properties as a table may hold, used where a frame should still be accepted.
    const std::string fullProps = "{" + members("p", kMaxProperties) + "}";
    const std::string newerFields = members("new", kMaxUnknownKeys);
    // Objects that each stay under the member bound but add up past the frame's.
    std::string spread;
    // Runs until the inner keys alone exceed kMaxFrameKeys. If a table held 32 keys against a
    // bound of 96, n would go from 0 to 3, giving four objects and 128 keys.
    for (std::size_t n = 0; n * kMaxProperties <= kMaxFrameKeys; ++n)
        spread += ",\"n" + std::to_string(n) + "\":{" + members("k", kMaxProperties) + "}";
    struct Case {
        std::string frame;
        const char* reasonHas;  // null: decoded
    };
    // "op" plus 40 padded keys makes 41 members, one over. Unknown keys count at every depth below
    // a skipped field: "x" with 8 keys inside makes 9, and so do x, a, b and c followed by five
    // more. Three arrays of 40 items each keep to the bound for one array but total 120, over the
    // 96 for the frame.
    const std::vector<Case> cases = {
        {R"({"op":"hello","v":1,"userId":"u","nick":"Ana","gameVersion":"2","keepAliveMs":1,"props":)" + fullProps +
             "," + newerFields + "}",
         nullptr},
        {R"({"op":"create","name":"","options":{"maxPlayers":4,"visible":true,"open":true,"playerTtlMs":0,)"
         R"("emptyRoomTtlMs":0,"props":)" + fullProps + R"(,"lobbyProps":["p0"],"cleanupCacheOnLeave":false,)"
         R"("broadcastPropsChangeToAll":true,)" + newerFields + "}}",
         nullptr},
        {R"({"op":"ping",)" + members("k", kMaxObjectMembers) + "}", "more than 40 members"},
        {R"({"op":"setRoom","props":{)" + members("p", kMaxObjectMembers + 1) + "}}", "more than 40 members"},
        {R"({"op":"ping")" + spread + "}", "more than 96 keys"},
        {R"({"op":"ping",)" + members("k", kMaxUnknownKeys + 1) + "}", "9 unknown keys"},
        {R"({"op":"raise","code":1,"x":{)" + members("k", kMaxUnknownKeys) + "}}", "9 unknown keys"},
        {R"({"op":"raise","code":1,"x":[{"a":1},{"b":{"c":1}}],)" + members("k", 5) + "}", "9 unknown keys"},
        {R"({"op":"create","name":"","options":{"maxPlayers":4,"visible":true,"open":true,"playerTtlMs":0,)"
         R"("emptyRoomTtlMs":0,)" + members("k", kMaxUnknownKeys + 1) + "}}",
         "9 unknown keys"},
        {R"({"op":"create","name":"","options":{"maxPlayers":4,"visible":true,"open":true,"playerTtlMs":0,)"
         R"("emptyRoomTtlMs":0,"lobbyProps":)" + keyNames(kMaxProperties) + "}}",
         nullptr},
        {R"({"op":"ping","x":)" + keyNames(kMaxArrayItems + 1) + "}", "array has more than 40 items"},
        {R"({"op":"ping","a":)" + keyNames(kMaxArrayItems) + R"(,"b":)" + keyNames(kMaxArrayItems) + R"(,"c":)" +
             keyNames(kMaxArrayItems) + "}",
         "more than 96 array items"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool decoded = decodeClient(c.frame, &error).has_value();
        // One table serves both outcomes: a null reason means the frame must decode, any other
        // that it must not.
        EXPECT_EQ(decoded, c.reasonHas == nullptr) << c.frame.substr(0, 80) << " -> " << error;
        if (c.reasonHas) {
            EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.frame.substr(0, 80) << " -> " << error;
        }
    }

    // A room's description holds far more keys than any client frame, and a
    // newer server may add a field to every player.
    RoomState room;
    room.name = "ABCD";
    // Eight players with 12 properties each make 96 property keys, so the names, numbers and flags
    // around them take the frame past the 96 keys a client may send.
    for (int actor = 1; actor <= 8; ++actor) {
        RealtimePlayer p;
        p.actorNumber = actor;
        p.nickName = "n" + std::to_string(actor);
        for (std::size_t i = 0; i < 12; ++i) p.properties["p" + std::to_string(i)] = 1;
        room.players.push_back(p);
    }
    std::string joined = encode(ServerMessage{Joined{room, 1, false}});
    // Puts an unknown field before each "inactive" key. The insertion is 10 characters and so is
    // the quoted key, so stepping 20 lands just after the key that was moved. A shorter step of 10
    // or less would find the same key again and never end.
    for (std::size_t at = 0; (at = joined.find("\"inactive\"", at)) != std::string::npos; at += 20)
        joined.insert(at, "\"since\":1,");
    std::string error;
    const auto back = decodeServer(joined, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(std::get<Joined>(*back).room.players.size(), 8u);
}

// The social requests' bounds: what a client may not send is refused whole.
TEST(RealtimeWire, SocialRequestsOutsideTheirBoundsAreRefused) {
    // One byte over the bound; dropping one character further down gives the longest text
    // accepted.
    const std::string overLong(kMaxPrivateMessageBytes + 1, 'x');
    std::string fullBatch = R"({"op":"usage","batch":1,"events":[)";
    // Builds one event more than a batch may hold, each valid by itself, so only their number can
    // be at fault.
    for (std::size_t i = 0; i <= kMaxUsageEventsPerBatch; ++i)
        fullBatch += std::string(i ? "," : "") + R"({"name":"a","day":"2026-12-25","count":1})";
    fullBatch += "]}";
    // Each frame has one fault: a required field left out, a wrong type, or a number or text out
    // of bounds. For instance, 2147483648 is one more than a 32-bit score can hold. No error text
    // is requested, so only the refusal is checked.
    const char* refused[] = {
        R"({"op":"setStatus","status":256})",
        R"({"op":"setStatus","status":-1})",
        R"({"op":"setStatus"})",
        R"({"op":"privateMessage","to":"u-2"})",
        R"({"op":"friendAnswer","from":"u-1"})",
        R"({"op":"reportScore","score":2147483648})",
        R"({"op":"reportScore","score":"5"})",
        R"({"op":"usage","batch":-1,"events":[]})",
        R"({"op":"usage","batch":1,"events":[{"name":"a","day":"2026-12-25","count":0}]})",
        R"({"op":"usage","batch":1,"events":[{"name":"a","day":"2026-12-25-1","count":1}]})",
        R"({"op":"usage","batch":1,"events":[{"name":"a","day":"2026-12-25","count":10001}]})",
    };
    for (const char* frame : refused) EXPECT_FALSE(decodeClient(frame)) << frame;
    EXPECT_FALSE(decodeClient(R"({"op":"privateMessage","to":"u-2","text":")" + overLong + R"("})"));
    EXPECT_FALSE(decodeClient(fullBatch));
    // Exactly kMaxPrivateMessageBytes long, which shows that the bound itself is allowed.
    EXPECT_TRUE(decodeClient(R"({"op":"privateMessage","to":"u-2","text":")" + overLong.substr(1) + R"("})"));
}

TEST(Json, StringsAndEscapes) {
    struct Case {
        const char* text;
        std::string value;
    };
    const std::vector<Case> cases = {
        {R"("\u00e9\u20ac")", "é€"},
        {R"("\ud83c\udfb2")", "🎲"},
        {R"("\/\b\f\t")", "/\b\f\t"},
        {"\"Zoë 🎲\"", "Zoë 🎲"},
        {R"("ab\"cd\\ef\u0041gh")", "ab\"cd\\efAgh"},
        {R"("\"plain\n")", "\"plain\n"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto v = json::parse(c.text, &error);
        ASSERT_TRUE(v && v->isString()) << c.text << ": " << error;
        EXPECT_EQ(v->asString(), c.value);
    }
    // Covers unpaired surrogates, an unknown escape, a raw tab, and then UTF-8 faults: ED A0 80
    // encodes a surrogate, E0 80 AF is overlong, F5 would start a value above U+10FFFF, and E2 82
    // is cut short. The rest break the grammar for numbers, words, arrays and objects.
    for (const char* bad : {R"("\udc00")", R"("\ud83cx")", R"("\x")", "\"a\tb\"", "\"\xED\xA0\x80\"", "\"\xE0\x80\xAF\"",
                            "\"\xF5\x80\x80\x80\"", "\"\xE2\x82\"", "01", "-", "tru", "nul", "[1,]", "{\"a\" 1}"})
        EXPECT_FALSE(json::parse(bad)) << bad;
}

TEST(Json, WritingAlwaysGivesTextTheReaderAccepts) {
    // Damaged bytes become U+FFFD; control characters are escaped.
    const std::string written = json::write(json::Value(std::string("a\xFF\xC3" "b\x01" "é")));
    // FF cannot occur in UTF-8, and C3 needs a continuation byte that 'b' is not, so each becomes
    // one U+FFFD (EF BF BD) and the 'b' is kept. The literals are split before 'b' because a hex
    // escape would take it as another digit.
    EXPECT_EQ(written, "\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\\u0001é\"");
    const auto back = json::parse(written);
    ASSERT_TRUE(back);
    // The replacement is permanent: reading back yields U+FFFD and not the damaged bytes, while
    // the escaped control character returns unchanged.
    EXPECT_EQ(back->asString(), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\x01" "é");
    EXPECT_EQ(json::write(json::Value("\"ab\\cd\nef\"")), R"("\"ab\\cd\nef\"")");
}

TEST(Json, IntegersAtTheEdgesOf64Bits) {
    const auto lo = json::parse("-9223372036854775808");
    const auto hi = json::parse("9223372036854775807");
    ASSERT_TRUE(lo && hi);
    // The lowest value has no positive counterpart in 64 bits, so a reader that built the number
    // first and negated it afterwards would overflow.
    EXPECT_EQ(lo->asInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(hi->asInt(), std::numeric_limits<std::int64_t>::max());
    // One past either end is refused, not wrapped round or rounded.
    EXPECT_FALSE(json::parse("9223372036854775808"));
    EXPECT_FALSE(json::parse("-9223372036854775809"));
    EXPECT_FALSE(json::parse("NaN"));
    EXPECT_EQ(json::write(*lo), "-9223372036854775808");
}

TEST(Json, LimitsOnSizeAndDepth) {
    std::string error;
    // The limits are, in order: bytes, depth, members per object, keys in total, items per array
    // and items in total. Those left out keep their defaults. Three nested arrays exceed a depth
    // of 2, and the next case shows that two are allowed.
    EXPECT_FALSE(json::parse("[[[1]]]", &error, {1024, 2}));
    EXPECT_NE(error.find("nested deeper"), std::string::npos);
    EXPECT_TRUE(json::parse("[[1]]", &error, {1024, 2}));
    // The text is 6 bytes long, counting the space, against a limit of 5.
    EXPECT_FALSE(json::parse("[1, 2]", &error, {5, 8}));
    EXPECT_NE(error.find("over the limit"), std::string::npos);
    // Reading stops at the first key past a bound: the error names where.
    EXPECT_TRUE(json::parse(R"({"a":1,"b":2})", &error, {1024, 8, 2, 2}));
    // Positions count from 0: the third key, "c", opens at byte 13. The total of 100 keys is set
    // high so that only the bound per object can trip.
    EXPECT_FALSE(json::parse(R"({"a":1,"b":2,"c":3,"d":4})", &error, {1024, 8, 2, 100}));
    EXPECT_NE(error.find("more than 2 members at byte 13"), std::string::npos) << error;
    // Here each object has a single key, so the total trips instead, at "c" on byte 18.
    EXPECT_FALSE(json::parse(R"([{"a":1},{"b":2},{"c":3}])", &error, {1024, 8, 100, 2}));
    EXPECT_NE(error.find("more than 2 keys at byte 18"), std::string::npos) << error;
    // Array items the same way: in one array, and in all arrays together.
    EXPECT_TRUE(json::parse("[[1,2],[3,4]]", &error, {1024, 8, 100, 100, 2, 6}));
    EXPECT_FALSE(json::parse("[1,2,3]", &error, {1024, 8, 100, 100, 2, 100}));
    EXPECT_NE(error.find("array has more than 2 items at byte 5"), std::string::npos) << error;
    // An inner array counts as an item of the outer one. The first two pairs use 2 x (1 + 2) = 6
    // items, so [5], opening at byte 13, is the seventh. The outer array's own three items are
    // within its bound of 3.
    EXPECT_FALSE(json::parse("[[1,2],[3,4],[5]]", &error, {1024, 8, 100, 100, 3, 6}));
    EXPECT_NE(error.find("more than 6 array items at byte 13"), std::string::npos) << error;
}

}  // namespace
}  // namespace parvanta::wire
