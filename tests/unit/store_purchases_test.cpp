// The store as a player meets it on a headless phone with the whole app:
// every product's grant, the price labels, what a cancelled or failed
// purchase and one of an unknown product change (nothing), a purchase
// interrupted by a restart granted once, and the remove-ads product
// restored on a new record.
#include "player/purchase_journal.h"
#include "ui/store_purchases.h"
#include "unit/store_fixture.h"

namespace parvanta {
namespace {

using storetest::StorePhone;
namespace menu = names::menu;
namespace dialogs = names::dialogs;

// What a new player's record holds; the expected balances below are these plus the grant.
constexpr int kStartCoins = 10'000;
constexpr int kStartDiamonds = 500;

TEST(StorePurchases, EveryProductGrantsWhatItsRowSays) {
    struct Case {
        int index;
        long long coins;
        long long diamonds;
        bool adsFree;
    };
    // One row per entry of kStoreProducts, by index, so a changed grant or a new product has to be
    // changed here too. Ads go away with products 0 to 3 only.
    const Case cases[] = {
        {0, 0, 0, true},           {1, 10'000, 1'000, true},  {2, 50'000, 5'000, true},
        {3, 10'000'000, 200'000, true}, {4, 10'000, 0, false},  {5, 25'000, 0, false},
        {6, 50'000, 0, false},     {7, 100'000, 0, false},    {8, 200'000, 0, false},
        {9, 500'000, 0, false},    {10, 1'000'000, 0, false}, {11, 10'000'000, 0, false},
        {12, 0, 500, false},       {13, 0, 1'000, false},     {14, 0, 5'000, false},
        {15, 0, 10'000, false},    {16, 0, 20'000, false},    {17, 0, 50'000, false},
        {18, 0, 100'000, false},   {19, 0, 200'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("product " + std::to_string(c.index));
        // A new phone for each row. Its default argument also builds a new store account every
        // time, so no coins, transactions or requests carry over from the row before.
        StorePhone phone;
        phone.store->answer = HeadlessPurchaseService::Answer::Complete;
        ASSERT_TRUE(phone.reachMenu());
        ASSERT_EQ(phone.coins(), kStartCoins);
        ASSERT_TRUE(phone.buy(c.index));
        // The store's answer reaches the game during a frame, so the checks have to wait for this
        // one.
        phone.frame();
        // The largest sums, 10,010,000 coins and 200,500 diamonds, fit an int.
        const int coins = kStartCoins + static_cast<int>(c.coins);
        const int diamonds = kStartDiamonds + static_cast<int>(c.diamonds);
        EXPECT_EQ(phone.coins(), coins);
        EXPECT_EQ(phone.diamonds(), diamonds);
        // savedValue loads the save again from storage, so this shows the grant was written and
        // not only held in memory.
        EXPECT_EQ(phone.savedValue(MyPlayerData::CoinsKey), std::to_string(coins));
        EXPECT_EQ(phone.savedValue(MyPlayerData::DiamondsKey), std::to_string(diamonds));
        EXPECT_EQ(phone.find(menu::kCoinsTextShop)->text, std::to_string(coins));
        EXPECT_EQ(phone.find(menu::kDiamondsText)->text, std::to_string(diamonds));
        EXPECT_EQ(phone.adsFree(), c.adsFree);
        EXPECT_EQ(phone.find(menu::kAdsFreeButton)->interactable, !c.adsFree);
        EXPECT_TRUE(phone.shown(dialogs::kPurchaseSuccess));
        EXPECT_FALSE(phone.shown(dialogs::kPurchaseFailed));
        EXPECT_TRUE(phone.store->account().unfinished.empty()) << "the transaction is finished";
        // Asserted before requests()[0] is read, and it also shows that one tap asks the store
        // once.
        ASSERT_EQ(phone.store->requests().size(), 1u);
        EXPECT_EQ(phone.store->requests()[0], kStoreProducts[static_cast<std::size_t>(c.index)].id);
    }
}

TEST(StorePurchases, PriceLabelsAreTheStoresWithOnlyBeforeTheBundles) {
    StorePhone phone;
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(phone.tap(menu::kStoreButton));
    for (const StoreProduct& product : kStoreProducts) {
        SCOPED_TRACE(product.field);
        ASSERT_TRUE(phone.openStoreAt(product.index));
        // The price is the store's own text. Product 2 is priced "$2.99", which a bundle shows as
        // "ONLY $2.99".
        const std::string expected = (product.bundle() ? "ONLY " : "") + storetest::priceOf(product);
        EXPECT_EQ(phone.find(menu::buyItemPrice(product.index))->text, expected);
        EXPECT_TRUE(phone.find(menu::buyItemButton(product.index))->interactable);
    }
}

TEST(StorePurchases, RegistersTheTwentyProductsTheFirstNonConsumable) {
    StorePhone phone;
    ASSERT_TRUE(phone.reachMenu());
    const auto& registered = phone.store->registered();
    // Products are registered in the order of kStoreProducts, so the loop can compare them by
    // position.
    ASSERT_EQ(registered.size(), 20u);
    for (std::size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(registered[i].id, kStoreProducts[i].id);
        // A consumable can be bought again and again, while a non-consumable is owned for good.
        // That is what lets remove-ads be restored on a new record.
        EXPECT_EQ(registered[i].kind, i == 0 ? ProductKind::NonConsumable : ProductKind::Consumable);
    }
    EXPECT_TRUE(phone.device.log().contains("IAP Initizalization complete!!"));
}

TEST(StorePurchases, CancelledOrFailedPurchasesChangeNothingAndSayWhy) {
    struct Case {
        const char* what;
        HeadlessPurchaseService::Answer answer;
        const char* says;
    };
    // Cancel and Decline are answered by the store itself. Wait leaves the purchase open until the
    // test fails it by hand.
    const Case cases[] = {
        {"cancelled", HeadlessPurchaseService::Answer::Cancel, "cancelled"},
        {"declined", HeadlessPurchaseService::Answer::Decline, "declined"},
        {"failed while waiting", HeadlessPurchaseService::Answer::Wait, "did not go through"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorePhone phone;
        phone.store->answer = c.answer;
        ASSERT_TRUE(phone.reachMenu());
        // Journal and coins are joined into one text to compare later. A key that is not saved
        // reads as "(none)", so the comparison also notices a journal that appears where there was
        // none.
        const std::string savedBefore = phone.savedValue(PurchaseJournal::Key) + phone.savedValue(MyPlayerData::CoinsKey);
        ASSERT_TRUE(phone.buy(3));
        // Has to come after the tap, which opens the purchase, and before the frame, in which the
        // game hears of the failure.
        if (c.answer == HeadlessPurchaseService::Answer::Wait)
            phone.store->failWaiting(PurchaseFailure::Other, "the store went away");
        phone.frame();
        EXPECT_EQ(phone.coins(), kStartCoins);
        EXPECT_EQ(phone.diamonds(), kStartDiamonds);
        EXPECT_FALSE(phone.adsFree());
        EXPECT_EQ(phone.savedValue(PurchaseJournal::Key) + phone.savedValue(MyPlayerData::CoinsKey), savedBefore);
        EXPECT_TRUE(phone.shown(dialogs::kPurchaseFailed));
        EXPECT_FALSE(phone.shown(dialogs::kPurchaseSuccess));
        EXPECT_NE(phone.find(dialogs::kPurchaseFailed)->text.find(c.says), std::string::npos)
            << phone.find(dialogs::kPurchaseFailed)->text;
        EXPECT_TRUE(phone.device.log().contains("IAP purchase FAILED!! iap_royal.pack1"));
    }
}

// A completed purchase of a product this game does not sell (or with a
// transaction id the journal cannot keep, so that it could be granted
// twice) is not a success: nothing is granted, the player is told, and the
// transaction is left for the store to refund.
TEST(StorePurchases, ACompletedPurchaseOfAnUnknownProductGrantsNothingAndShowsTheFailure) {
    struct Case {
        std::string productId;
        // An empty id lets the store choose one, so those rows fail on the product alone.
        std::string transactionId;  // empty: the store's own
        const char* logged;
    };
    // Product ids must match exactly: capitals or a trailing space make an unknown product. The
    // last row's transaction id has 101 characters, one more than the journal holds.
    const Case cases[] = {
        {"iap.coins_999", "", "which this game does not sell, grants nothing"},
        {"IAP.COINS_10K", "", "which this game does not sell, grants nothing"},
        {"iap.coins_10k ", "", "which this game does not sell, grants nothing"},
        {"", "", "which this game does not sell, grants nothing"},
        // A known product whose transaction id the journal cannot keep.
        {"iap.coins_10k", "a,b", "which cannot be kept; nothing is granted"},
        {"iap.coins_10k", std::string(101, 't'), "which cannot be kept; nothing is granted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.productId + "\" \"" + c.transactionId + "\"");
        StorePhone phone;
        ASSERT_TRUE(phone.reachMenu());
        // The store hands over a completed purchase although no button was tapped, so the game has
        // to judge it by its ids alone.
        phone.store->deliver(c.productId, c.transactionId);
        phone.frame();
        EXPECT_EQ(phone.coins(), kStartCoins);
        EXPECT_EQ(phone.diamonds(), kStartDiamonds);
        EXPECT_FALSE(phone.adsFree());
        // The journal must stay unwritten: an id noted there would count as granted.
        EXPECT_EQ(phone.savedValue(PurchaseJournal::Key), "(none)");
        EXPECT_TRUE(phone.shown(dialogs::kPurchaseFailed));
        EXPECT_FALSE(phone.shown(dialogs::kPurchaseSuccess));
        EXPECT_TRUE(phone.device.log().contains(c.logged));
        EXPECT_EQ(phone.store->account().unfinished.size(), 1u);
    }
}

TEST(StorePurchases, AStoreThatCannotBeReachedSellsNothing) {
    auto account = storetest::accountSellingEverything();
    // Set before the phone is built, so that the store is already out of reach when the app first
    // connects.
    account->reachable = false;
    StorePhone phone(account);
    ASSERT_TRUE(phone.reachMenu());
    EXPECT_TRUE(phone.device.log().contains("IAP Initizalization FAILED!! the store cannot be reached"));
    ASSERT_TRUE(phone.openStoreAt(4));
    Element* button = phone.find(menu::buyItemButton(4));
    EXPECT_FALSE(button->interactable);
    // A button that is not interactable refuses the click, so a tap cannot start a purchase.
    EXPECT_FALSE(button->click());
    EXPECT_EQ(phone.find(menu::buyItemPrice(4))->text, "Not on sale yet");
    // Calls the handler directly, past the disabled button. 4 is a real product that is not on
    // sale now; 20 is one past the last index, 19. Neither may reach the store.
    StoreLink::current().purchases->onPurchaseClicked(4);
    StoreLink::current().purchases->onPurchaseClicked(20);
    EXPECT_TRUE(phone.store->requests().empty());
}

// The same data folder and the same store account, three starts in a row.
class StoreRestartTest : public ::testing::Test {
protected:
    // Builds a phone over the fixture's folder and account; let the previous one go out of scope
    // first, as a real restart would. EXPECT is used because gtest's ASSERT macros need a function
    // returning void. The frame lets the store deliver what was left unfinished.
    std::unique_ptr<StorePhone> start() {
        auto phone = std::make_unique<StorePhone>(account, folder.path());
        EXPECT_TRUE(phone->reachMenu());
        phone->frame();
        return phone;
    }
    // googletest makes a new fixture object for each test, so folder and account outlive the
    // phones of one test but are not shared between tests.
    appdev::TempFolder folder;
    std::shared_ptr<StoreAccount> account = storetest::accountSellingEverything();
};

TEST_F(StoreRestartTest, APurchaseCompletedAsThePageClosedIsGrantedOnceAtTheNextStart) {
    {
        auto phone = start();
        ASSERT_TRUE(phone->buy(4));
        // No frame follows, and that is the point: with one, the game would grant the purchase
        // before closing.
        phone->store->completeWaiting();  // the store completes it; the game never hears
    }
    // The open transaction is all that remains of the purchase, and it is what makes the store
    // deliver it at the next start.
    ASSERT_EQ(account->unfinished.size(), 1u);
    {
        auto phone = start();
        // Product 4 adds 10,000, giving 20,000. The third start must still read 20,000, where a
        // second grant would make 30,000.
        EXPECT_EQ(phone->coins(), kStartCoins + 10'000);
        EXPECT_TRUE(phone->shown(dialogs::kPurchaseSuccess));
        EXPECT_TRUE(account->unfinished.empty());
    }
    auto phone = start();
    EXPECT_EQ(phone->coins(), kStartCoins + 10'000);
    EXPECT_FALSE(phone->shown(dialogs::kPurchaseSuccess));
}

TEST_F(StoreRestartTest, AGrantWhoseFinishWasLostIsOnlyFinishedWhenDeliveredAgain) {
    // The grant is made and saved, but the store misses the finish and so keeps the transaction
    // open.
    account->loseFinishes = true;
    {
        auto phone = start();
        ASSERT_TRUE(phone->buy(3));
        phone->store->completeWaiting();
        phone->frame();
        ASSERT_EQ(phone->coins(), kStartCoins + 10'000'000);
    }
    ASSERT_EQ(account->unfinished.size(), 1u) << "the store never heard the finish";
    // Switched back before the restart, so that this time the finish gets through and the
    // transaction can close.
    account->loseFinishes = false;
    auto phone = start();
    // Stays at 10,010,000, where granting again would give 20,010,000. The repeated delivery is
    // finished quietly, without the success dialog.
    EXPECT_EQ(phone->coins(), kStartCoins + 10'000'000);
    EXPECT_EQ(phone->diamonds(), kStartDiamonds + 200'000);
    EXPECT_TRUE(account->unfinished.empty());
    EXPECT_FALSE(phone->shown(dialogs::kPurchaseSuccess));
    EXPECT_TRUE(phone->device.log().contains("was granted before; finished"));
}

TEST(StorePurchases, AGrantTheSaveDidNotReachStaysOpenForTheStore) {
    StorePhone phone;
    phone.store->answer = HeadlessPurchaseService::Answer::Complete;
    ASSERT_TRUE(phone.reachMenu());
    // Writes fail only from here on, so the way to the menu still saves normally. The cast is not
    // checked at run time: it relies on this phone, made without a data folder, keeping its saves
    // in a MemoryStorage.
    static_cast<MemoryStorage&>(phone.device.storage()).failWrites(true);
    ASSERT_TRUE(phone.buy(12));
    phone.frame();
    // Finishing now could lose the purchase, since the saved record does not have it. Left open,
    // the store can deliver it again.
    EXPECT_EQ(phone.store->account().unfinished.size(), 1u);
    EXPECT_TRUE(phone.device.log().contains("was not saved; the transaction stays open"));
}

TEST_F(StoreRestartTest, RemoveAdsIsRestoredOnANewRecord) {
    {
        auto phone = start();
        ASSERT_TRUE(phone->buy(0));
        phone->store->completeWaiting();
        phone->frame();
        ASSERT_TRUE(phone->adsFree());
        EXPECT_FALSE(phone->find(menu::kAdsFreeButton)->interactable);
    }
    // A new folder means a new record, while the store account still remembers that product 0 was
    // bought.
    appdev::TempFolder newPlayer;
    StorePhone phone(account, newPlayer.path());
    ASSERT_TRUE(phone.reachMenu());
    phone.frame();
    // Nothing was bought on this phone, so the flag can only come from the store account.
    EXPECT_TRUE(phone.adsFree());
    ASSERT_TRUE(phone.openStoreAt(0));
    EXPECT_FALSE(phone.find(menu::kAdsFreeButton)->interactable);
    EXPECT_FALSE(phone.shown(dialogs::kPurchaseSuccess)) << "a restore is no purchase";
    EXPECT_EQ(phone.coins(), kStartCoins);

    // Switch user empties the preferences; the new player on this store
    // account has no ads either.
    ASSERT_TRUE(phone.tap(menu::kSettingsButton));
    ASSERT_TRUE(phone.tap(menu::kSwitchUserButton));
    ASSERT_TRUE(phone.tap(menu::kSwitchUserConfirmButton));
    phone.frame();
    ASSERT_EQ(phone.scene(), names::kLoginSplash);
    // The flag is kept in the preferences, so it is gone until the menu is reached again and the
    // store restores it.
    EXPECT_FALSE(phone.adsFree());
    ASSERT_TRUE(phone.reachMenu());
    phone.frame();
    EXPECT_TRUE(phone.adsFree());
    EXPECT_FALSE(phone.find(menu::kAdsFreeButton)->interactable);
    EXPECT_EQ(phone.diamonds(), kStartDiamonds) << "a new player";
    EXPECT_EQ(phone.find(menu::kDiamondsTextShop)->text, std::to_string(kStartDiamonds));
}

TEST(StorePurchases, TheStoreButtonOpensTheStoreAndItsTabsShowTheirPages) {
    StorePhone phone;
    ASSERT_TRUE(phone.reachMenu());
    EXPECT_EQ(phone.find(menu::kStoreButton)->text, "Store");
    ASSERT_TRUE(phone.tap(menu::kStoreButton));
    EXPECT_TRUE(phone.shown(menu::kWindowStore));
    // A tab and its page share an index. All three are checked each time, so a page left open
    // beside the right one fails too.
    const auto showsOnly = [&](int tab) {
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(phone.shown(menu::storePage(page)), page == tab) << "page " << page;
            EXPECT_EQ(phone.find(menu::kStoreTab + std::to_string(page))->value, page == tab ? 1 : 0) << "tab " << page;
        }
    };
    showsOnly(2);  // the offers first
    // Ends by going back to 0, which shows that a page opened earlier can be hidden and opened
    // again.
    for (int tab : {0, 1, 2, 0}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        ASSERT_TRUE(phone.tap(menu::kStoreTab + std::to_string(tab)));
        showsOnly(tab);
    }
    // Each product has one button, on the page of its kind.
    for (const StoreProduct& product : kStoreProducts) {
        // The last tap left page 0 open, so a button on another page is found while its page is
        // hidden.
        const Element* button = phone.find(menu::buyItemButton(product.index));
        ASSERT_NE(button, nullptr) << product.field;
        EXPECT_EQ(button->parent()->name(), menu::storePage(product.tab())) << product.field;
    }
}

TEST(PurchaseJournal, KeepsTheLatestIdsAndRefusesIdsItCannotHold) {
    MyPlayerData record;
    for (int i = 0; i < 100; ++i) {
        const std::string id = "t" + std::to_string(i);
        // with() returns the journal's new text and the test stores it itself, so each round
        // builds on the one before.
        record.localData()->set(PurchaseJournal::Key, PurchaseJournal::with(record, id));
    }
    // Of t0 to t99 the newest 64 remain, t36 to t99, and t35 is the last one dropped.
    EXPECT_FALSE(PurchaseJournal::granted(record, "t35"));
    EXPECT_TRUE(PurchaseJournal::granted(record, "t36"));
    EXPECT_TRUE(PurchaseJournal::granted(record, "t99"));
    // t9 was dropped too, though its text is the start of t90 to t99. Ids must therefore be
    // compared whole, not searched for as a piece of the journal.
    EXPECT_FALSE(PurchaseJournal::granted(record, "t9"));
    struct Case {
        std::string id;
        bool valid;
    };
    // The length limit is 100 characters, tested on both sides. Refused as well are an empty id, a
    // comma, a space, and é, which is two bytes outside ASCII.
    const Case cases[] = {
        {"GPA.3372-1234-5678", true}, {"test:1735:7f3a", true}, {"", false},
        {"a,b", false},               {"with space", false},    {std::string(101, 'x'), false},
        {std::string(100, 'x'), true}, {"\xc3\xa9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PurchaseJournal::validId(c.id), c.valid) << c.id;
}

}  // namespace
}  // namespace parvanta
