// Private rooms and the join by code, on a scripted online service.
#include <regex>

#include "app/match_start.h"
#include "app/menu_scene.h"
#include "online/private_table.h"
#include "ui/lobby_screen.h"
#include "ui/join_code_dialog.h"
#include "ui/lobby_opener.h"
#include "wire/match_codes.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
using appdev::ScriptedRealtimeClient;
namespace joinCode = names::joinCode;
namespace lobby = names::lobby;

// The pattern takes the digits 0 to 8, so a new guest name with a 9 in it would fail the test.
const std::regex kGuestName("Guest[0-8]{6}");

// Puts a phone on the menu, connected to a scripted service. The service records the requests it
// takes, answers with the refusals a test has queued, and otherwise uses the rooms in
// serviceRooms. Answers arrive while the phone runs, so the tests call frame or run between a
// request and the checks on its outcome.
class PrivateRoomTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without a menu.
    void SetUp() override { ASSERT_TRUE(phone.reachMenu()); }
    // A room of the service held by its creator, with an entry fee.
    void friendsRoom(const std::string& code, PropertyValue fee) {
        RoomState room;
        room.name = code;
        room.maxPlayers = 4;
        room.isVisible = false;
        room.masterActor = 1;
        room.properties = {{"pc", fee}};
        room.players.push_back(ScriptedRealtimeClient::remotePlayer(1, "Guest111111"));
        // Storing under the code replaces a room of the same name, which lets the looping tests
        // put the room back into its first state on each round.
        phone.service->serviceRooms[code] = room;
    }
    void setCoins(int coins) {
        StringDictionary update;
        update.set(MyPlayerData::CoinsKey, std::to_string(coins));
        phone.localPlayer().record.updateUserData(update);
    }
    JoinCodeDialog& dialog() {
        return *phone.find(joinCode::kDialog)->get<JoinCodeDialog>();
    }
    // Valid only after a request was made, because back() on an empty list is undefined. A test
    // that needs a value beyond the next request copies it.
    const ScriptedRealtimeClient::Request& lastRequest() { return phone.service->requests.back(); }

    OnlineAppDevice phone;
};

TEST(PrivateRoomCode, SixDigitsAndALeadingZeroNowAndThen) {
    // The fixed seed gives the same 500 codes on every run. About 50 of them should start with a
    // zero, and the wide bounds leave room for chance while still catching codes whose zeros are
    // lost or far too frequent.
    RandomSource random(99);
    int leadingZeros = 0;
    for (int i = 0; i < 500; ++i) {
        const std::string code = newPrivateRoomCode(random);
        ASSERT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
        leadingZeros += code[0] == '0';
    }
    EXPECT_GT(leadingZeros, 20);  // one code in ten
    EXPECT_LT(leadingZeros, 90);
}

// The fee may come as a number or as text, but the text must be digits to the end. This is
// stricter than parseInt, which takes blanks around a number: "12 " gives no fee here.
TEST(PrivateRoomFee, ANumberOrItsTextAndNothingElse) {
    const struct {
        PropertyValue value;
        std::optional<int> fee;
    } cases[] = {{std::int32_t{500}, 500}, {std::string("4000"), 4000}, {std::string("40M"), std::nullopt},
                 {std::string(""), std::nullopt}, {std::string("12 "), std::nullopt}};
    for (const auto& c : cases) {
        RoomState room;
        room.properties["pc"] = c.value;
        EXPECT_EQ(privateRoomFee(room), c.fee) << ::testing::PrintToString(c.value);
    }
    // A room without the property has no fee, which is not the same as a fee of 0.
    EXPECT_EQ(privateRoomFee(RoomState{}), std::nullopt);
}

TEST_F(PrivateRoomTest, ACodeIsSixDigitsAndJoinTakesItAtSix) {
    // Five digits are turned down on the phone itself: the hint appears and no request reaches the
    // service.
    EXPECT_FALSE(joinPrivateTable("48291"));
    EXPECT_TRUE(phone.shown(joinCode::kHint));
    EXPECT_FALSE(phone.find(joinCode::kJoinButton)->interactable);
    EXPECT_FALSE(phone.shown(lobby::kCanvas));
    EXPECT_TRUE(phone.service->requests.empty());

    // Typed into the field as a player does: what is no digit is dropped,
    // and a seventh digit is not taken.
    struct Case {
        const char* typed;
        const char* kept;
        bool joinable;
    };
    // Other characters are dropped before the length is cut to six. "48-29-13" has eight
    // characters but keeps all its digits, while "4829130" loses its seventh.
    const Case cases[] = {{"48a2 9", "4829", false}, {"4829130", "482913", true}, {"48-29-13", "482913", true}};
    Element& field = *phone.find(joinCode::kInput);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(field.edit(c.typed));
        EXPECT_EQ(field.text, c.kept);
        EXPECT_EQ(phone.find(joinCode::kJoinButton)->interactable, c.joinable);
        EXPECT_EQ(phone.shown(joinCode::kHint), !c.joinable);
    }
    EXPECT_EQ(field.role, ElementRole::DigitsField);
    EXPECT_FALSE(field.label.empty()) << "the field is labelled";
    // The field still holds the text of the last case, so this tap asks for room 482913.
    ASSERT_TRUE(phone.find(joinCode::kJoinButton)->click());
    EXPECT_EQ(lastRequest().op, "join");
    EXPECT_EQ(lastRequest().name, "482913");
}

TEST_F(PrivateRoomTest, AGuestTakesTheRoomsFeeAndWaitsInTheLobby) {
    NextTable& nextTable = phone.nextTable();
    // The code starts with a zero, so it has to travel as text; as a number it would become 48291
    // and name no room.
    friendsRoom("048291", std::int32_t{4000});
    ASSERT_TRUE(joinPrivateTable("048291"));
    EXPECT_TRUE(nextTable.joinedByCode);
    EXPECT_EQ(nextTable.payoutCoins, 0) << "the fee is known once inside";
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
    phone.frame();
    ASSERT_TRUE(phone.service->inRoom());
    EXPECT_EQ(nextTable.payoutCoins, 4000);
    EXPECT_EQ(nextTable.opponentsIDs[0], "Guest111111");
    EXPECT_TRUE(phone.shown(lobby::kCancelButton));
    EXPECT_FALSE(phone.shown(lobby::kRoomIDObject));
    EXPECT_FALSE(phone.shown(joinCode::kDialog)) << "the lobby took over";
    EXPECT_EQ(nextTable.currentPlayersCount, 2);
    // A guest's code must not open a room. With a request that creates one when it is missing, a
    // mistyped code would leave the guest waiting alone.
    EXPECT_FALSE(std::any_of(phone.service->requests.begin(), phone.service->requests.end(),
                             [](const auto& r) { return r.op == "create" || r.op == "joinOrCreate"; }));
}

TEST_F(PrivateRoomTest, AGuestWithoutTheCoinsForTheFeeLeavesWithTheNoCoinsDialog) {
    NextTable& nextTable = phone.nextTable();
    // One coin short of the fee. As the fee is learned only inside the room, the guest does join,
    // and then has to leave again before being seated or charged.
    setCoins(3999);
    friendsRoom("482913", std::string("4000"));
    ASSERT_TRUE(joinPrivateTable("482913"));
    phone.run(0.2);
    EXPECT_FALSE(phone.service->inRoom());
    EXPECT_EQ(lastRequest().op, "leave");
    EXPECT_TRUE(phone.shown(names::dialogs::kNoCoins));
    EXPECT_FALSE(phone.shown(lobby::kCanvas));
    EXPECT_FALSE(phone.shown(joinCode::kDialog));
    for (const auto& id : nextTable.opponentsIDs) EXPECT_TRUE(id.empty()) << "nobody was seated";
    EXPECT_EQ(LocalPlayer::current().record.getCoins(), 3999);
    // Runs on to show that nothing left over from the abandoned join starts a match later.
    phone.run(5);
    EXPECT_EQ(phone.scene(), names::kMenuScene);
}

TEST_F(PrivateRoomTest, AFailedJoinShowsTheFailureDialog) {
    // The two failures come about differently. The rate limit is queued as a refusal for a room
    // that does exist, while the code 999999 names no room and the service finds that out itself.
    for (const short code : {wire::kRateLimited, wire::kGameDoesNotExist}) {
        SCOPED_TRACE(code);
        if (code == wire::kRateLimited)
            phone.service->refusals.push_back(code);  // a code that exists, refused all the same
        friendsRoom("111111", std::int32_t{300});
        ASSERT_TRUE(joinPrivateTable(code == wire::kRateLimited ? "111111" : "999999"));
        phone.frame();
        EXPECT_TRUE(phone.shown(joinCode::kFailedDialog));
        EXPECT_FALSE(phone.shown(joinCode::kDialog));
        EXPECT_FALSE(phone.service->inRoom());
        EXPECT_FALSE(phone.shown(lobby::kCanvas)) << "the failure is told over the setup screen, not a lobby";
        EXPECT_TRUE(phone.shown(names::setup::kScreen));
        ASSERT_TRUE(phone.find(joinCode::kFailedOkButton)->click());
        EXPECT_FALSE(phone.shown(joinCode::kFailedDialog));
        EXPECT_FALSE(phone.shown(lobby::kCanvas)) << "the lobby has no room to wait in";
    }
    // Hidden, the dialog hears nothing of the service.
    phone.connection().joinRoomByName("999999");
    phone.frame();
    EXPECT_FALSE(phone.shown(joinCode::kFailedDialog));
}

TEST_F(PrivateRoomTest, ACreatorsRoomShowsItsCodeAndStartsWithASecondPlayer) {
    NextTable& nextTable = phone.nextTable();
    ASSERT_TRUE(createPrivateTable(MyGameMode::Quick, 1000));
    EXPECT_EQ(nextTable.mode, MyGameMode::Quick);
    EXPECT_EQ(lastRequest().op, "create");
    // A copy, because the code is compared again after further frames, when the last request may
    // be another one.
    const std::string roomCode = lastRequest().name;
    EXPECT_TRUE(std::regex_match(roomCode, std::regex("[0-9]{6}"))) << roomCode;
    const RoomOptions& options = lastRequest().options;
    EXPECT_EQ(options.maxPlayers, 4);
    EXPECT_FALSE(options.isVisible);
    EXPECT_EQ(options.playerTtlMs, 30000);
    EXPECT_EQ(options.emptyRoomTtlMs, 30000);
    // The fee is the one property listed for the lobby. It is stored as a 32-bit integer, a form
    // that privateRoomFee reads on the guest's side.
    EXPECT_EQ(options.lobbyProperties, std::vector<std::string>{"pc"});
    EXPECT_EQ(options.customProperties, (PropertyTable{{"pc", std::int32_t{1000}}}));
    phone.frame();
    EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, roomCode);
    EXPECT_EQ(nextTable.privateRoomID, roomCode);
    EXPECT_FALSE(startPrivateMatchNow()) << "alone, the start button does not take the tap";

    phone.service->playerEnters(ScriptedRealtimeClient::remotePlayer(2, "Guest222222"));
    phone.frame();
    ASSERT_TRUE(startPrivateMatchNow());
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 5));
    // The others in the room learn of the start through this event, so it is not enough that the
    // creator's own phone changes scene.
    EXPECT_TRUE(phone.service->raisedCode(code(RoomEventCode::BeginPrivateGame)));
    EXPECT_TRUE(nextTable.opponentsIDs[1].empty()) << "no computer player at a private table";
}

// The client refuses a room request while it is still leaving the last
// room (the scripted service's busy): the creator's and the guest's request
// is asked again until the client takes it, and the lobby gets its room.
TEST_F(PrivateRoomTest, ARequestRefusedWhileTheLastRoomIsLeftIsAskedAgainUntilTaken) {
    const struct {
        const char* op;
        std::function<bool()> start;
    } cases[] = {
        {"create", [] { return createPrivateTable(MyGameMode::Classic, 300); }},
        {"join", [] { return joinPrivateTable("482913"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        friendsRoom("482913", std::int32_t{300});
        phone.service->requests.clear();
        phone.service->busy = true;
        ASSERT_TRUE(c.start());
        // While the client is busy, nothing is recorded as taken, yet the lobby is already open.
        // Once it is free, a short run must give exactly one request: the asking has to stop as
        // soon as one is accepted.
        phone.run(1);
        EXPECT_TRUE(phone.service->requests.empty());
        EXPECT_TRUE(phone.shown(lobby::kCanvas));
        phone.service->busy = false;
        phone.run(0.2);
        ASSERT_EQ(phone.service->requests.size(), 1u) << "asked again once, and taken";
        EXPECT_EQ(lastRequest().op, c.op);
        ASSERT_TRUE(phone.service->inRoom());
        if (lastRequest().op == std::string("create"))
            EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, lastRequest().name) << "not \"Fetching...\" for ever";
        else
            EXPECT_EQ(phone.nextTable().opponentsIDs[0], "Guest111111");
        phone.find(lobby::kCancelButton)->click();
        phone.frame();
        // The next round needs a phone outside any room, so the test stops here if the cancel did
        // not get it out.
        ASSERT_FALSE(phone.service->inRoom());
    }
}

// A player who leaves the lobby (its back and cancel buttons both cancel the
// wait) while his request still waits for the client is not taken into a
// room afterwards.
TEST_F(PrivateRoomTest, LeavingTheLobbyForgetsARequestNotYetTaken) {
    const std::function<bool()> starts[] = {
        [] { return createPrivateTable(MyGameMode::Classic, 300); },
        [] { return joinPrivateTable("482913"); },
        [] { return startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300); },
    };
    friendsRoom("482913", std::int32_t{300});
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        SCOPED_TRACE(i);
        phone.service->busy = true;
        ASSERT_TRUE(starts[i]());
        phone.run(0.2);
        // The wait is cancelled while the client is still busy. Freeing it afterwards and running
        // on would let a request that was still pending through, and this is what the two checks
        // below rule out.
        phone.find(names::lobby::kController)->get<LobbyOpener>()->lobbyScreen->cancelWaitingForPlayer();
        phone.service->busy = false;
        phone.run(1);
        EXPECT_TRUE(phone.service->requests.empty());
        EXPECT_FALSE(phone.service->inRoom());
    }
}

// The service refuses a nick name already worn in the room: the player gets
// a new guest name and the same request goes again.
TEST_F(PrivateRoomTest, ARefusedNickNameIsReplacedAndTheRequestMadeAgain) {
    // A copy, because the connection's guest name is replaced when the refusal is handled.
    const std::string firstName = phone.connection().guest.playerName;
    friendsRoom("482913", std::int32_t{300});
    phone.service->refusals.push_back(wire::kNickNameRefused);
    ASSERT_TRUE(joinPrivateTable("482913"));
    phone.run(0.1);

    ASSERT_EQ(phone.service->requests.size(), 2u);
    const auto& refused = phone.service->requests[0];
    const auto& again = phone.service->requests[1];
    EXPECT_EQ(refused.nickName, firstName);
    EXPECT_EQ(again.op, "join");
    EXPECT_EQ(again.name, "482913");
    EXPECT_NE(again.nickName, firstName);
    EXPECT_TRUE(std::regex_match(again.nickName, kGuestName)) << again.nickName;
    // The new name has to reach the connection, the name on show and the saved record. If one were
    // left behind, the player would appear under two names.
    EXPECT_EQ(phone.connection().guest.playerName, again.nickName);
    EXPECT_EQ(LocalPlayer::current().shownName, again.nickName);
    EXPECT_EQ(LocalPlayer::current().record.getPlayerName(), again.nickName) << "the record keeps the new name";
    EXPECT_TRUE(phone.device.log().contains("refused the nick name " + firstName));
    EXPECT_TRUE(phone.service->inRoom());
    EXPECT_FALSE(phone.shown(joinCode::kFailedDialog));
}

TEST_F(PrivateRoomTest, EveryKindOfRoomRequestIsMadeAgainUnderANewName) {
    const struct {
        const char* op;
        std::function<bool()> start;
    } cases[] = {
        {"joinRandom", [] { return startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300); }},
        {"create", [] { return createPrivateTable(MyGameMode::Classic, 300); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        phone.service->requests.clear();
        phone.service->refusals.push_back(wire::kNickNameRefused);
        ASSERT_TRUE(c.start());
        phone.run(0.1);
        // A lower bound, since the first two requests are the ones that matter here. The second
        // must repeat the first operation: a random join refused over the name must not be taken
        // for a lack of rooms and turned into a create.
        ASSERT_GE(phone.service->requests.size(), 2u);
        EXPECT_EQ(phone.service->requests[0].op, c.op);
        EXPECT_EQ(phone.service->requests[1].op, c.op) << "the same request, not a fallback";
        EXPECT_NE(phone.service->requests[1].nickName, phone.service->requests[0].nickName);
        EXPECT_TRUE(phone.service->inRoom());
        phone.find(lobby::kCancelButton)->click();
        phone.find(lobby::kBackButton)->click();
        phone.frame();
        ASSERT_FALSE(phone.service->inRoom());
    }
}

// Six digits are few: a new code may name somebody else's room. The creator
// takes a new code and asks again, a few times, and never joins the
// stranger's room.
TEST_F(PrivateRoomTest, ACreatorWhoseCodeNamesAnExistingRoomTakesAnother) {
    phone.service->refusals.push_back(wire::kGameIdAlreadyExists);
    ASSERT_TRUE(createPrivateTable(MyGameMode::Classic, 300));
    phone.run(0.2);
    // A reference, so the checks in the second half see the list after it has been cleared and
    // filled again.
    const auto& requests = phone.service->requests;
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].op, "create");
    EXPECT_EQ(requests[1].op, "create");
    EXPECT_NE(requests[1].name, requests[0].name);
    // Only the code is new; the fee must be carried over to the second attempt unchanged.
    EXPECT_EQ(requests[1].options.customProperties, requests[0].options.customProperties);
    ASSERT_TRUE(phone.service->inRoom());
    EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, requests[1].name);
    phone.find(lobby::kCancelButton)->click();
    phone.frame();

    phone.service->requests.clear();
    // One refusal for the first attempt and one for each retry, so that even the last retry fails.
    // With one fewer, the final request would be taken and the room would open.
    for (int i = 0; i <= RoomRequests::kMaxCodeRetries; ++i)
        phone.service->refusals.push_back(wire::kGameIdAlreadyExists);
    ASSERT_TRUE(createPrivateTable(MyGameMode::Classic, 300));
    phone.run(0.5);
    EXPECT_EQ(requests.size(), 1u + RoomRequests::kMaxCodeRetries);
    for (const auto& request : requests) EXPECT_EQ(request.op, "create");
    EXPECT_TRUE(phone.device.log().contains("the private room is given up"));
    EXPECT_FALSE(phone.service->inRoom());
    EXPECT_TRUE(phone.shown(lobby::kFailedToJoinRoomWindow)) << "not \"Fetching...\" for ever";
}

// The retries for a name have a limit of their own, and the request count is again the first
// attempt plus that limit. A guest who gives up sees the join dialog's failure window, where a
// creator sees the lobby's.
TEST_F(PrivateRoomTest, ANickNameRefusedAgainAndAgainGivesUp) {
    friendsRoom("482913", std::int32_t{300});
    for (int i = 0; i <= RoomRequests::kMaxNickRetries; ++i)
        phone.service->refusals.push_back(wire::kNickNameRefused);
    ASSERT_TRUE(joinPrivateTable("482913"));
    phone.run(0.5);
    EXPECT_EQ(phone.service->requests.size(), 1u + RoomRequests::kMaxNickRetries);
    EXPECT_TRUE(phone.device.log().contains("the room request is given up"));
    EXPECT_TRUE(phone.shown(joinCode::kFailedDialog));
    EXPECT_FALSE(phone.service->inRoom());
}

}  // namespace
}  // namespace parvanta
