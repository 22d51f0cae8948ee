#include <cmath>

#include "app/login_splash_scene.h"
#include "app/match_start.h"
#include "app/menu_scene.h"
#include "online/bot_script.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::AppDevice;

void expectPlayable(const NextTable& nextTable) {
    ASSERT_EQ(nextTable.botDiceValues.size(), 100u);
    ASSERT_EQ(nextTable.botDelays.size(), 100u);
    for (int value : nextTable.botDiceValues) EXPECT_TRUE(value >= 1 && value <= 6) << value;
    for (float delay : nextTable.botDelays) EXPECT_TRUE(delay >= 2.0f && delay <= 2.5f) << delay;
}

TEST(Matchmaking, GeneratedScriptsHaveTheirShapeAndSurviveTheRoundTrip) {
    AppDevice phone;
    phone.frame();
    OnlineSession& connection = phone.connection();
    for (int round = 0; round < 20; ++round) {
        const std::string text = connection.roomScript().generate();
        ASSERT_EQ(std::count(text.begin(), text.end(), ';'), 1) << text;
        ASSERT_TRUE(connection.roomScript().install(text));
        expectPlayable(phone.nextTable());
        // What a joiner parses is what the creator meant, to the digit.
        const auto again = parseBotScript(text, 20.0f);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->diceValues, phone.nextTable().botDiceValues);
        EXPECT_EQ(again->delays, phone.nextTable().botDelays);
    }
    EXPECT_EQ(botDelayLow(20), 2.0f);
    EXPECT_EQ(botDelayHigh(20), 2.5f);
}

// The script is made for the device's turn time and read back with it: a
// short turn must not give a script its own maker refuses, which would leave
// the player in the lobby with no match.
TEST(Matchmaking, AShortTurnTimeStillReachesTheMatchAgainstTheComputer) {
    for (const float turnTime : {1.0f, 1.3f, 5.0f}) {
        SCOPED_TRACE(turnTime);
        AppDevice phone;
        ASSERT_TRUE(phone.reachMenu());
        phone.nextTable().playerTime = turnTime;
        ASSERT_TRUE(startOfflineMatch(MyGameMode::Classic, 2, 300));
        ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 10));
        EXPECT_FALSE(phone.device.log().contains("computer-move script is refused"));
        ASSERT_EQ(phone.nextTable().botDelays.size(), 100u);
        for (float pause : phone.nextTable().botDelays) EXPECT_LE(pause, turnTime);
    }
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + piece;
    return text;
}

TEST(Matchmaking, MalformedScriptsAreRefusedAndChangeNothing) {
    const std::string dice = repeated("3", 100);
    const std::string pauses = repeated("2.25", 100);
    const std::string good = dice + ";" + pauses;
    ASSERT_TRUE(parseBotScript(good, 20.0f));
    const std::string bad[] = {
        "",
        "garbage",
        dice,                                      // no pauses
        dice + ";" + pauses + ";",                 // a third part
        repeated("3", 99) + ";" + pauses,          // 99 dice
        repeated("3", 101) + ";" + pauses,         // 101 dice
        dice + ";" + repeated("2.25", 99),         // 99 pauses
        repeated("3", 99) + ",7;" + pauses,        // 7 is no dice face
        "0," + repeated("3", 99) + ";" + pauses,   // nor is 0
        repeated("3", 99) + ",x;" + pauses,
        repeated("3", 99) + ",;" + pauses,         // an empty value
        dice + ";" + repeated("2.25", 99) + ",2,5",  // a decimal comma splits the value
        dice + ";" + repeated("2.25", 99) + ",-1",
        dice + ";" + repeated("2.25", 99) + ",1e9",  // longer than a turn
        dice + ";" + repeated("2.25", 99) + ",nan",
    };
    AppDevice phone;
    phone.frame();
    ASSERT_TRUE(phone.connection().roomScript().install(good));
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 40));
        phone.device.log().clear();
        EXPECT_FALSE(phone.connection().roomScript().install(text));
        EXPECT_TRUE(phone.device.log().contains("computer-move script is refused"));
        EXPECT_EQ(phone.nextTable().botDiceValues, std::vector<int>(100, 3)) << "the script in place stays";
        EXPECT_EQ(phone.nextTable().botDelays, std::vector<float>(100, 2.25f));
    }
}

// Online, the computer seats' moves are the room's script on every device. A
// device that cannot read it must not make up its own: it would play another
// match than everybody else. It leaves the room and shows the
// connection-lost dialog; the menu is as it was and the next table can be
// tried.
TEST(Matchmaking, ARoomWhoseScriptCannotBeReadIsLeftWithTheConnectionLostDialog) {
    const std::string good = repeated("3", 100) + ";" + repeated("2.25", 100);
    const struct {
        const char* what;
        MyGameType type;
        std::optional<PropertyValue> script;
    } cases[] = {
        {"garbage", MyGameType::TwoPlayer, PropertyValue(std::string("garbage"))},
        {"99 dice", MyGameType::FourPlayer, PropertyValue(repeated("3", 99) + ";" + repeated("2.25", 100))},
        {"a number", MyGameType::TwoPlayer, PropertyValue(std::int32_t{4})},
        {"none", MyGameType::FourPlayer, std::nullopt},
        {"garbage, private", MyGameType::Private, PropertyValue(std::string("3;"))},
    };
    appdev::OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    NextTable& nextTable = phone.nextTable();
    const std::vector<int> dice = nextTable.botDiceValues;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoomState room;
        room.name = "room-of-" + std::string(c.what);
        room.maxPlayers = c.type == MyGameType::TwoPlayer ? 2 : 4;
        room.masterActor = 1;
        room.properties = {{"m", Matchmaker::tableSignature(MyGameMode::Classic, c.type, 300)},
                           {"pc", std::int32_t{300}}};
        if (c.script) room.properties["bt"] = *c.script;
        room.players.push_back(appdev::ScriptedRealtimeClient::remotePlayer(1, "Guest111111"));
        phone.service->serviceRooms = {{room.name, room}};
        phone.device.log().clear();
        ASSERT_TRUE(c.type == MyGameType::Private ? joinPrivateTable(room.name)
                                                   : startOnlineMatch(MyGameMode::Classic, c.type, 300));
        phone.frame();
        ASSERT_FALSE(phone.service->requests.empty());
        EXPECT_EQ(phone.service->requests.back().op, "leave");
        EXPECT_FALSE(phone.service->inRoom());
        EXPECT_TRUE(phone.device.log().contains("this device leaves it"));
        EXPECT_TRUE(phone.shown(names::kConnectionLostCanvas));
        EXPECT_FALSE(phone.shown(names::lobby::kCanvas));
        EXPECT_EQ(nextTable.botDiceValues, dice) << "no script of this device's own";
        phone.run(15);
        EXPECT_EQ(phone.scene(), names::kMenuScene) << "no match was started";
        for (const std::string& id : nextTable.opponentsIDs) EXPECT_TRUE(id.empty()) << id;
        ASSERT_TRUE(phone.find(names::kConnectionLostOkButton)->click());
        EXPECT_FALSE(phone.shown(names::kConnectionLostCanvas));
        phone.service->requests.clear();
    }

    // The next room with a script the device can read is played as usual.
    RoomState room;
    room.name = "room-with-a-script";
    room.maxPlayers = 2;
    room.masterActor = 1;
    room.properties = {{"m", Matchmaker::tableSignature(MyGameMode::Classic, MyGameType::TwoPlayer, 300)},
                       {"bt", good}};
    room.players.push_back(appdev::ScriptedRealtimeClient::remotePlayer(1, "Guest111111"));
    phone.service->serviceRooms = {{room.name, room}};
    ASSERT_TRUE(startOnlineMatch(MyGameMode::Classic, MyGameType::TwoPlayer, 300));
    phone.frame();
    EXPECT_TRUE(phone.service->inRoom());
    EXPECT_EQ(nextTable.botDiceValues, std::vector<int>(100, 3));
    EXPECT_FALSE(phone.shown(names::kConnectionLostCanvas));
}

}  // namespace
}  // namespace parvanta
