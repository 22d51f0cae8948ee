/*
 * Checks that a change of coins or diamonds reaches both the save file and the two labels showing
 * that balance. Each row sets a starting amount, sends the change through the session and reads
 * the results back.
 */
#include <limits>

#include "player/serializer.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;

TEST(ConnectionEconomy, ChangesAreSavedThenShownOnBothLabels) {
    struct Case {
        const char* key;
        int start, change;
        std::string saved;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    // There is no floor at zero, so 300 - 301 is saved as -1. At the top, kMax - 1 + 5 would
    // overflow an int, and the sum stops at kMax.
    const Case cases[] = {
        {"Coins", 300, -300, "0"},
        {"Coins", 300, -301, "-1"},  // callers apply the payment rule, not this
        {"Coins", kMax - 1, 5, std::to_string(kMax)},
        {"Diamonds", 500, 250, "750"},
    };
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    GameManager& gm = phone.gm();
    // The order matters: the checks below take 0 and 1 for coins, 2 and 3 for diamonds.
    Element* labels[] = {&phone.engine().create("CoinsMenu"), &phone.engine().create("CoinsShop"),
                         &phone.engine().create("DiamondsMenu"), &phone.engine().create("DiamondsShop")};
    gm.coinsTextMenu = labels[0];
    gm.coinsTextShop = labels[1];
    gm.diamondsTextMenu = labels[2];
    gm.diamondsTextShop = labels[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.change));
        const bool coins = std::string(c.key) == "Coins";
        gm.myPlayerData.UpdateUserData_local(StringDictionary{{c.key, std::to_string(c.start)}});
        if (coins)
            phone.connection().addCoinsRequest(c.change);
        else
            phone.connection().addDiamondsRequest(c.change);
        const auto saved = Serializer::Load(phone.device.storage(), MyPlayerData::SaveFileName);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved->record.get(c.key), c.saved);
        EXPECT_EQ(labels[coins ? 0 : 2]->text, c.saved);
        EXPECT_EQ(labels[coins ? 1 : 3]->text, c.saved);
    }
}

}  // namespace
}  // namespace parvanta
