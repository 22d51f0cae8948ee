#include <cmath>

#include "online/bot_script.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;

void expectPlayable(const GameManager& gm) {
    ASSERT_EQ(gm.botDiceValues.size(), 100u);
    ASSERT_EQ(gm.botDelays.size(), 100u);
    for (int value : gm.botDiceValues) EXPECT_TRUE(value >= 1 && value <= 6) << value;
    for (float delay : gm.botDelays) EXPECT_TRUE(delay >= 2.0f && delay <= 2.5f) << delay;
}

TEST(Matchmaking, GeneratedScriptsHaveTheirShapeAndSurviveTheRoundTrip) {
    AppDevice phone;
    phone.frame();
    connectionManager& connection = phone.connection();
    for (int round = 0; round < 20; ++round) {
        const std::string text = connection.generateBotMoves();
        ASSERT_EQ(std::count(text.begin(), text.end(), ';'), 1) << text;
        ASSERT_TRUE(connection.extractBotMoves(text));
        expectPlayable(phone.gm());
        // What a joiner parses is what the creator meant, to the digit.
        const auto again = parseBotScript(text, 20.0f);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->diceValues, phone.gm().botDiceValues);
        EXPECT_EQ(again->delays, phone.gm().botDelays);
    }
    EXPECT_EQ(botDelayLow(20), 2.0f);
    EXPECT_EQ(botDelayHigh(20), 2.5f);
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + piece;
    return text;
}

TEST(Matchmaking, MalformedScriptsAreRefusedAndReplacedByALocalOne) {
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
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 40));
        phone.device.log().clear();
        EXPECT_FALSE(phone.connection().extractBotMoves(text));
        EXPECT_TRUE(phone.device.log().contains("computer-move script is refused"));
        expectPlayable(phone.gm());
    }
}

}  // namespace
}  // namespace parvanta
