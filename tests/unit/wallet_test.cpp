// The wallet as the menu meets it: a change is saved, then the menu bar's
// and the store's labels show it, for as long as the menu exists.
#include <limits>

#include "app/menu_scene.h"
#include "player/serializer.h"
#include "player/wallet.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
namespace menu = names::menu;

// Follows a balance from the wallet to the save file and the menu's labels. A test sets a starting
// balance in the player record, calls change or pay, then compares the result with what was saved
// and shown. savedValue loads the save file again instead of asking the record in memory, so a
// match proves the change was written; it gives "(none)" when there is no save or no such key.
// Each test first brings its own AppDevice to the menu, where the labels exist. The rows of a
// table share one device, so each row sets its own start.
std::string savedValue(AppDevice& phone, const std::string& key) {
    const auto saved = Serializer::Load(phone.device.storage(), MyPlayerData::SaveFileName);
    const std::string* value = saved ? saved->record.get(key) : nullptr;
    return value ? *value : "(none)";
}

TEST(Wallet, ChangesAreSavedThenShownOnBothMenuLabels) {
    struct Case {
        Currency currency;
        int start;
        long long change;
        std::string saved;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    // The wallet caps a balance at the top of int but has no floor at zero: kMax - 1 plus 5 is
    // saved as kMax, while 300 less 301 is saved as -1.
    const Case cases[] = {
        {Currency::Coins, 300, -300, "0"},
        {Currency::Coins, 300, -301, "-1"},  // callers apply the payment rule, not the wallet
        {Currency::Coins, kMax - 1, 5, std::to_string(kMax)},
        {Currency::Diamonds, 500, 250, "750"},
    };
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    for (const Case& c : cases) {
        const bool coins = c.currency == Currency::Coins;
        const std::string key = coins ? MyPlayerData::CoinsKey : MyPlayerData::DiamondsKey;
        SCOPED_TRACE(key + " " + std::to_string(c.change));
        LocalPlayer::current().record.updateUserData(StringDictionary{{key, std::to_string(c.start)}});
        EXPECT_EQ(LocalPlayer::current().wallet.change(c.currency, c.change), std::stoi(c.saved));
        EXPECT_EQ(savedValue(phone, key), c.saved);
        // No frame runs between the change and these two checks, so the labels must be written
        // during change itself.
        EXPECT_EQ(phone.find(coins ? menu::kCoinsText : menu::kDiamondsText)->text, c.saved);
        EXPECT_EQ(phone.find(coins ? menu::kCoinsTextShop : menu::kDiamondsTextShop)->text, c.saved);
    }
}

TEST(Wallet, APaymentTakesThePriceOnlyWhenTheBalanceCoversIt) {
    struct Case {
        int start;
        long long price;
        bool paid;
        // The balance expected in the file afterwards: start less price when paid, otherwise start
        // unchanged.
        std::string saved;
    };
    // Two conditions must hold: the price is not negative, and the balance covers it. The row with
    // -10 needs the first one, since 50 covers -10 by comparison alone and paying it would raise
    // the balance to 60.
    const Case cases[] = {
        {300, 300, true, "0"},       // exactly the balance is allowed
        {300, 301, false, "300"},    // one more changes nothing
        {0, 0, true, "0"},
        {50, -10, false, "50"},      // a negative price is no way to credit
        {-5, 1, false, "-5"},        // an old record below zero pays nothing
    };
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    Wallet& wallet = LocalPlayer::current().wallet;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " pays " + std::to_string(c.price));
        LocalPlayer::current().record.updateUserData(StringDictionary{{MyPlayerData::DiamondsKey, std::to_string(c.start)}});
        EXPECT_EQ(wallet.pay(Currency::Diamonds, c.price, StringDictionary{{"Bought", "x"}}), c.paid);
        EXPECT_EQ(savedValue(phone, MyPlayerData::DiamondsKey), c.saved);
        EXPECT_EQ(savedValue(phone, "Bought") == "x", c.paid) << "what is bought is saved with the payment, or not at all";
        // Overwrites the mark for the next row. Otherwise the refused price of -10 would still
        // find the "x" saved by the paid row before it.
        LocalPlayer::current().record.updateUserData(StringDictionary{{"Bought", ""}});
    }
}

TEST(Wallet, ObserversHearTheSavedBalanceAndMayForgetWhileTold) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    LocalPlayer::current().record.updateUserData(StringDictionary{{MyPlayerData::CoinsKey, "100"}});
    std::vector<std::string> heard;
    // Zero means that the second observer is not registered yet, so the first callback has nothing
    // to forget.
    int second = 0;
    const int first = LocalPlayer::current().wallet.observe([&](int coins, int) {
        // Reads the file from inside the callback, so "saved 150" can appear only if the write
        // came before the observers were told.
        heard.push_back("first " + std::to_string(coins) + " saved " + savedValue(phone, MyPlayerData::CoinsKey));
        if (second) LocalPlayer::current().wallet.forget(second);  // the one after it is not told
    });
    second = LocalPlayer::current().wallet.observe([&](int coins, int) { heard.push_back("second " + std::to_string(coins)); });
    // Drops whatever was heard during registration, so that the comparison below covers the one
    // change alone.
    heard.clear();

    LocalPlayer::current().wallet.change(Currency::Coins, 50, StringDictionary{{MyPlayerData::GamesPlayedKey, "7"}});
    EXPECT_EQ(heard, (std::vector<std::string>{"first 150 saved 150"}));
    EXPECT_EQ(savedValue(phone, MyPlayerData::GamesPlayedKey), "7") << "in the same write";

    LocalPlayer::current().wallet.forget(first);
    heard.clear();
    LocalPlayer::current().wallet.change(Currency::Coins, 1);
    EXPECT_TRUE(heard.empty());
}

TEST(Wallet, TheMenuStopsObservingWhenItGoesAndShowsTheBalanceWhenItComesBack) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.engine().loadScene(names::kGameScene);
    phone.frame();
    ASSERT_EQ(phone.find(menu::kCoinsText), nullptr);
    // The returned balance is kept for the comparison below, because this test sets no starting
    // balance of its own.
    const int coins = LocalPlayer::current().wallet.change(Currency::Coins, 1234);  // no label of the gone menu is written

    phone.engine().loadScene(names::kMenuScene);
    phone.frame();
    ASSERT_NE(phone.find(menu::kCoinsText), nullptr);
    EXPECT_EQ(phone.find(menu::kCoinsText)->text, std::to_string(coins));
}

}  // namespace
}  // namespace parvanta
