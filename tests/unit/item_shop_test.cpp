// The item shop as a player meets it in the menu: the cards and prices of
// the three tabs and of each language, the confirmation that buys the card
// that opened it, the balance check with its dialogs, the bought item
// appended to its entry in the same save as the price, a failed save that
// changes nothing, and what was bought in the chat window of the next match.
#include <algorithm>
#include <optional>

#include "app/menu_scene.h"
#include "platform/storage.h"
#include "player/amount_format.h"
#include "player/analytics_log.h"
#include "player/item_purchase.h"
#include "player/serializer.h"
#include "ui/chat_window_controller.h"
#include "ui/item_shop_controller.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

namespace shop = names::itemShop;
namespace menu = names::menu;
namespace dialogs = names::dialogs;

// A phone operated by element names, the way a player taps. The steps return bool so that they
// chain with && and stop at the first that fails: askFor ends with the confirmation open, and buy
// goes one tap further. value reads the record in memory while saved reads the file in storage,
// and the purchase tests need both, because a failed save is where the two could part.
class ShopPhone : public appdev::AppDevice {
public:
    // False means either that there is no such element or that it refused the click.
    bool tap(const std::string& name) {
        Element* element = find(name);
        return element && element->click();
    }
    // The key is down for exactly one frame; held longer, it could close a second layer. The
    // second that follows lets the closing finish before a test looks.
    void pressBack() {
        engine().backKeyDown = true;
        frame();
        engine().backKeyDown = false;
        run(1);
    }
    bool open() { return reachMenu() && tap(menu::kItemShopButton); }
    // The record holding `values` first.
    bool openWith(const StringDictionary& values) {
        // The record is filled between reaching the menu and opening the shop, because the cards
        // take their owned marks when the window opens.
        if (!reachMenu()) return false;
        localPlayer().record.updateUserData(values);
        return open();
    }
    ItemShopController& controller() { return *find(menu::kWindowItemShop)->get<ItemShopController>(); }
    // The first tap opens the list and the second picks from it, for example "ItemShopLanguage_ta"
    // for "ta".
    bool chooseLanguage(const std::string& code) {
        return tap(shop::kLanguageButton) && tap("ItemShopLanguage_" + code);
    }
    // Opens the card's tab (and language), taps its buy button, then Buy.
    bool buy(const std::string& card) {
        return askFor(card) && tap(dialogs::kPurchaseConfirmButton);
    }
    // Works out the tab from the card's name: "ChatCard_" gives 0, a name starting with "Emoji"
    // gives 1, and anything else is taken for a meme card on tab 2.
    bool askFor(const std::string& card) {
        const bool chat = card.starts_with("ChatCard_");
        const int tab = chat ? 0 : card.starts_with("Emoji") ? 1 : 2;
        if (!tap(shop::tab(tab))) return false;
        // "ChatCard_" has nine characters, so "ChatCard_be0" yields "be". The language is changed
        // only when the card is not there already, since the chat page holds the cards of one
        // language at a time.
        if (chat && !find(card) && !chooseLanguage(card.substr(9, 2))) return false;
        return tap(card + ItemShopCard::kBuySuffix);
    }
    void set(const std::string& key, const std::string& value) {
        localPlayer().record.updateUserData(StringDictionary{{key, value}});
    }
    // The text "(none)" keeps a missing entry apart from one that exists but is empty.
    std::string value(const std::string& key) {
        const std::string* stored = localPlayer().record.localData()->get(key);
        return stored ? *stored : "(none)";
    }
    // Loads the file afresh on each call, so it shows what would survive a restart. A missing file
    // and a missing entry both give "(none)".
    std::string saved(const std::string& key) {
        const auto file = Serializer::Load(device.storage(), MyPlayerData::SaveFileName);
        const std::string* stored = file ? file->record.get(key) : nullptr;
        return stored ? *stored : "(none)";
    }
    // On its card, whichever tab is shown.
    bool owned(const std::string& card) {
        // Needs the mark on and the buy button off. The elements' own flags are read, so a card on
        // a tab in the background can be checked too.
        return find(card + ItemShopCard::kOwnedSuffix)->activeSelf() && !find(card + ItemShopCard::kBuySuffix)->activeSelf();
    }
    std::deque<std::string> events() { return device.state<AnalyticsLog>().events(); }
    // Cards of another language go at the end of the frame.
    int cardsIn(const std::string& list) {
        // Without the filter, a switch from English to Tamil would count 7 cards, six on their way
        // out and one new, until the frame ends.
        const auto& children = find(list)->children();
        return static_cast<int>(std::count_if(children.begin(), children.end(), [](const auto& c) { return !c->pendingDestroy(); }));
    }
};

// The tabs are not tapped here: the emoji and meme cards are found and read while the chat page is
// in front, so they exist as soon as the window is open.
TEST(ItemShop, EachTabShowsItsCardsWithTheirPrices) {
    ShopPhone phone;
    ASSERT_TRUE(phone.open());
    struct Case {
        const char* language;  // for the chat page; "" for the picture tabs
        const char* list;
        int cards;
        const char* card;
        const char* price;
        const char* title;
    };
    const Case cases[] = {
        {"en", shop::kChatCards, 6, "ChatCard_en0", "1 000", "Motivate phrases"},
        {"en", shop::kChatCards, 6, "ChatCard_en5", "250 000", "Talking phrases"},
        {"ta", shop::kChatCards, 1, "ChatCard_ta0", "100 000", "Tamil phrases"},
        {"ma", shop::kChatCards, 1, "ChatCard_ma0", "100 000", "Malayalam phrases"},
        {"", shop::kEmojiCards, 5, "EmojiCard0", "400", "Cat emojis"},
        {"", shop::kEmojiCards, 5, "EmojiCard4", "5 000", "Monster emojis"},
        {"", shop::kMemeCards, 5, "MemeCard2", "5 000", "Rocket launch memes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // An empty language marks a picture tab, where there is none to choose.
        if (*c.language) {
            ASSERT_TRUE(phone.chooseLanguage(c.language));
        }
        EXPECT_EQ(phone.cardsIn(c.list), c.cards);
        ASSERT_NE(phone.find(c.card), nullptr);
        EXPECT_EQ(phone.find(std::string(c.card) + "Title")->text, c.title);
        Element* buy = phone.find(std::string(c.card) + ItemShopCard::kBuySuffix);
        EXPECT_EQ(buy->text, c.price);
        // The visible text is the price alone, so the label has to carry the title for someone who
        // hears the button instead of seeing it.
        EXPECT_NE(buy->label.find(c.title), std::string::npos) << "the button says in words what it buys";
    }
    // The Malayalam card previews its phrases in Malayalam script, not in the
    // display font's Latin letters.
    ASSERT_TRUE(phone.chooseLanguage("ma"));
    EXPECT_EQ(phone.find("ChatCard_ma0Phrase6")->text, "നന്ദി");
    EXPECT_EQ(phone.cardsIn("EmojiCard0Preview"), 12);
    // Pictures are numbered through all packs, twelve to a pack, so pack 1 covers 12 to 23 and its
    // first picture is 12.
    EXPECT_EQ(phone.find("EmojiCard0Picture0")->image, "emoji/12") << "card 0 sells pack 1";
}

// Each case buys one card from a given balance and entry. An item is appended after a semicolon,
// chat packs bare as in ";en0", emoji and meme packs in quotes as in ";'0'". A refused purchase
// must leave both balance and entry as they were.
TEST(ItemShop, APurchasePaysAndAppendsTheItemInOneSaveOrChangesNothing) {
    struct Case {
        const char* card;
        const char* entry;          // the record entry the card appends to
        std::optional<std::string> entryBefore;  // nothing: the entry is missing
        const char* balanceKey;
        int balanceBefore;
        std::string entryAfter;
        int balanceAfter;
        const char* dialog;         // shown after Buy
        const char* event;          // the usage event, or ""
    };
    // The balances lie on both sides of the price: 1000 coins buy a card for 1000 and 999 do not,
    // and 399 diamonds fall short of 400. Where money is left over the sum can be followed: 150000
    // less 100000 is 50000. With the entry missing, the item is appended to the word "error".
    const Case cases[] = {
        {"ChatCard_en0", "Chats", "", "Coins", 1000, ";en0", 0, dialogs::kPurchaseSuccess, "chatBuy"},  // exactly enough
        {"ChatCard_en0", "Chats", "", "Coins", 999, "", 999, dialogs::kNoCoins, ""},
        {"ChatCard_hi0", "Chats", ";en3", "Coins", 150000, ";en3;hi0", 50000, dialogs::kPurchaseSuccess, "chatBuy"},
        {"EmojiCard0", "Emoji", "", "Diamonds", 399, "", 399, dialogs::kNoDiamonds, ""},
        {"EmojiCard3", "Emoji", ";'0'", "Diamonds", 1500, ";'0';'3'", 500, dialogs::kPurchaseSuccess, "emojiBuy"},
        {"EmojiCard0", "Emoji", std::nullopt, "Diamonds", 500, "error;'0'", 100, dialogs::kPurchaseSuccess, "emojiBuy"},
        {"MemeCard1", "Meme", "", "Diamonds", 5000, ";'1'", 0, dialogs::kPurchaseSuccess, "memeBuy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " with " + std::to_string(c.balanceBefore));
        // A new phone for each case, so that no balance, owned item or logged event carries over
        // into the next.
        ShopPhone phone;
        ASSERT_TRUE(phone.reachMenu());
        phone.set(c.balanceKey, std::to_string(c.balanceBefore));
        // An empty string and a missing entry are different starting points, so the missing one is
        // made by erasing the key from the record in memory.
        if (c.entryBefore) phone.set(c.entry, *c.entryBefore);
        else phone.localPlayer().record.localData()->erase(c.entry);
        ASSERT_TRUE(phone.open());
        ASSERT_TRUE(phone.buy(c.card));
        // Both values come from the file, not from memory, which shows that item and price were
        // written. After a refusal the file still holds what was set before the shop opened.
        EXPECT_EQ(phone.saved(c.entry), c.entryAfter);
        EXPECT_EQ(phone.saved(c.balanceKey), std::to_string(c.balanceAfter));
        EXPECT_TRUE(phone.shown(c.dialog));
        EXPECT_FALSE(phone.shown(dialogs::kPurchaseConfirm));
        // An empty event name in the table marks a refusal, and the owned mark must follow the
        // same answer.
        const bool bought = *c.event != 0;
        EXPECT_EQ(phone.owned(c.card), bought);
        const auto events = phone.events();
        EXPECT_EQ(std::count(events.begin(), events.end(), c.event), bought ? 1 : 0);
        const bool coins = std::string(c.balanceKey) == "Coins";
        EXPECT_EQ(phone.find(coins ? shop::kCoinsText : shop::kDiamondsText)->text,
                  formatBalanceLabel(c.balanceAfter) + (coins ? " coins" : " diamonds"));
    }
}

// With 500 diamonds for a card that costs 400 the purchase is affordable, so the storage is the
// one thing that can stop it.
TEST(ItemShop, AFailedSaveTakesNothingRecordsNothingAndSaysSo) {
    ShopPhone phone;
    ASSERT_TRUE(phone.openWith({{"Diamonds", "500"}}));
    // Writes start to fail only after the shop is open, so the 500 diamonds are already in the
    // file. The cast relies on the test device keeping its files in a MemoryStorage.
    static_cast<MemoryStorage&>(phone.device.storage()).failWrites(true);
    ASSERT_TRUE(phone.buy("EmojiCard0"));
    EXPECT_TRUE(phone.shown(dialogs::kPurchaseFailed));
    EXPECT_NE(phone.find(dialogs::kPurchaseFailed)->text.find("nothing was taken"), std::string::npos);
    EXPECT_FALSE(phone.shown(dialogs::kPurchaseSuccess));
    // Balance and entry must be restored together: putting back just one would leave a free item
    // or a payment for nothing.
    EXPECT_EQ(phone.value("Diamonds"), "500") << "the balance in memory is put back";
    EXPECT_EQ(phone.value("Emoji"), "");
    EXPECT_EQ(phone.find(menu::kDiamondsText)->text, "500") << "the menu bar shows the balance that holds";
    EXPECT_FALSE(phone.owned("EmojiCard0"));
    const auto events = phone.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "emojiBuy"), 0);

    // The next change that is saved writes the whole record: not the
    // purchase that never was.
    static_cast<MemoryStorage&>(phone.device.storage()).failWrites(false);
    // A change to the coins is enough to expose leftovers: had the purchase stayed in memory, this
    // save would write 100 diamonds and ";'0'".
    phone.localPlayer().wallet.change(Currency::Coins, 1);
    EXPECT_EQ(phone.saved("Diamonds"), "500");
    EXPECT_EQ(phone.saved("Emoji"), "");
}

// Follows one confirmation dialog through three requests: the first opens it, the second arrives
// while it is open, and the third comes after a cancel, from another tab.
TEST(ItemShop, TheConfirmationBuysOnlyTheCardThatOpenedItLast) {
    ShopPhone phone;
    ASSERT_TRUE(phone.openWith({{"Diamonds", "10000"}}));
    ASSERT_TRUE(phone.askFor("EmojiCard1"));
    EXPECT_NE(phone.find(dialogs::kPurchaseConfirm)->text.find("Robot emojis for 1 000 diamonds"), std::string::npos);
    // A second buy button while it is open is ignored: the dialog still
    // asks for the first card.
    ASSERT_TRUE(phone.tap("EmojiCard2Buy"));
    EXPECT_NE(phone.find(dialogs::kPurchaseConfirm)->text.find("Robot"), std::string::npos);
    ASSERT_TRUE(phone.tap(menu::closeButton(dialogs::kPurchaseConfirm)));  // Cancel
    EXPECT_EQ(phone.saved("Diamonds"), "10000") << "cancelled: nothing taken";
    ASSERT_TRUE(phone.askFor("MemeCard4"));
    ASSERT_TRUE(phone.tap(dialogs::kPurchaseConfirmButton));
    EXPECT_EQ(phone.saved("Meme"), ";'4'");
    EXPECT_EQ(phone.saved("Emoji"), "");
    // 10000 less the 5000 of the meme card. If the cancelled Robot emojis had been charged as
    // well, 4000 would be left.
    EXPECT_EQ(phone.saved("Diamonds"), "5000");
}

// Ownership comes from the record's entries, not from purchases made in this window, so entries
// written directly must produce the same marks.
TEST(ItemShop, OwnedCardsShowTheMarkWhenTheWindowOpens) {
    ShopPhone phone;
    ASSERT_TRUE(phone.openWith({{"Meme", ";'2'"}, {"Chats", ";hi0"}}));
    EXPECT_TRUE(phone.owned("MemeCard2"));
    EXPECT_FALSE(phone.owned("MemeCard1"));
    EXPECT_FALSE(phone.owned("ChatCard_en0"));
    // The Hindi cards do not exist until their language is chosen, so the mark has to be set when
    // the cards are made as well.
    ASSERT_TRUE(phone.chooseLanguage("hi"));
    EXPECT_TRUE(phone.owned("ChatCard_hi0"));
    // Bought elsewhere while it was closed: marked at the next opening.
    phone.pressBack();
    ASSERT_FALSE(phone.shown(menu::kWindowItemShop));
    phone.set("Emoji", ";'4'");
    ASSERT_TRUE(phone.tap(menu::kItemShopButton));
    EXPECT_TRUE(phone.owned("EmojiCard4"));
}

// Each press takes away one layer, the innermost first. The window must still be shown after the
// press that closes the list.
TEST(ItemShop, TheBackKeyClosesTheLanguageListThenTheWindow) {
    ShopPhone phone;
    ASSERT_TRUE(phone.open());
    ASSERT_TRUE(phone.tap(shop::kLanguageButton));
    ASSERT_TRUE(phone.shown(shop::kLanguageList));
    EXPECT_EQ(phone.find(shop::kLanguageButton)->value, 1);
    EXPECT_EQ(phone.find("ItemShopLanguage_en")->value, 1) << "the language shown is the pressed one";
    phone.pressBack();
    EXPECT_FALSE(phone.shown(shop::kLanguageList));
    EXPECT_TRUE(phone.shown(menu::kWindowItemShop));
    phone.pressBack();
    EXPECT_FALSE(phone.shown(menu::kWindowItemShop));
}

// Carries two purchases from the shop into a practice match, to show that the chat window reads
// the same entries the shop writes.
TEST(ItemShop, WhatWasBoughtIsInTheChatWindowOfTheNextMatch) {
    ShopPhone phone;
    ASSERT_TRUE(phone.openWith({{"Coins", "200000"}}));
    ASSERT_TRUE(phone.buy("ChatCard_be0"));
    // The success dialog is closed after each purchase, so that the single press of the back key
    // further down is left for the shop window.
    ASSERT_TRUE(phone.tap(menu::closeButton(dialogs::kPurchaseSuccess)));
    ASSERT_TRUE(phone.buy("EmojiCard0"));
    ASSERT_TRUE(phone.tap(menu::closeButton(dialogs::kPurchaseSuccess)));
    phone.pressBack();
    ASSERT_TRUE(phone.tap(menu::kOfflineButton) && phone.tap(menu::kTwoPlayerComputerButton) &&
                phone.tap(names::setup::kStartButton));
    // Waits for both the scene and the list, since the scene's name alone does not show that the
    // chat window has been built.
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene && phone.find("ChatPhraseList"); }, 10));
    Element* phrases = phone.find("ChatPhraseList");
    // Eighteen phrases are there without the purchase and the bought pack adds ten. They go at the
    // end, so index 18 is the first Bengali phrase.
    ASSERT_EQ(phrases->children().size(), 18u + 10u);
    EXPECT_EQ(phrases->children()[18]->text, "দয়া করে হত্যা করবেন না");
    EXPECT_NE(phone.find("ChatEmoji12"), nullptr) << "emoji pack 1, sold by card 0";
    // Picture 24 would be the first of pack 2, which was not bought.
    EXPECT_EQ(phone.find("ChatEmoji24"), nullptr);
}

// Checks the rule for being on sale without a window. For pictures the first argument is the card
// and the second the number of packs, and card n sells pack n + 1, so both that pack and a price
// for the card must exist.
TEST(ItemShopItems, OnlyPacksOnSaleHaveAnItem) {
    struct Case {
        std::optional<ShopItem> item;
        bool onSale;
        int price;
    };
    // With six packs, numbered 0 to 5, card 4 sells the last. With nine packs, emoji card 7 has a
    // pack but no eighth price, while meme card 7 is on sale because the meme prices reach
    // further. Malformed codes such as "en" and "en-1" give no item.
    const Case cases[] = {
        {chatPackItem("en5"), true, 250000},
        {chatPackItem("gu0"), true, 100000},
        {chatPackItem("en6"), false, 0},   // six English packs
        {chatPackItem("hi1"), false, 0},
        {chatPackItem("xx0"), false, 0},
        {chatPackItem("en"), false, 0},
        {chatPackItem("en-1"), false, 0},
        {emojiPackItem(4, 6), true, 5000},
        {emojiPackItem(5, 6), false, 0},   // card 5 would sell pack 6 of six
        {emojiPackItem(6, 8), true, 5000},
        {emojiPackItem(7, 9), false, 0},   // seven emoji prices
        {memePackItem(7, 9), true, 5000},
        {memePackItem(-1, 6), false, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].item.has_value(), cases[i].onSale);
        // The price is compared only when there is an item, because reading an empty optional is
        // undefined. A wrong absence is already reported by the check before.
        if (cases[i].item) {
            EXPECT_EQ(cases[i].item->price, cases[i].price);
        }
    }
}

}  // namespace
}  // namespace parvanta
