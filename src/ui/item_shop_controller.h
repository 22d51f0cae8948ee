// The item shop window of the menu: three tabs (chat packs, emoji packs,
// meme packs), each a page of cards, and on the chat page a drop-down of the
// languages, whose packs are shown one language at a time (English first).
//
// A card's buy button opens the menu's shared confirmation dialog (a second
// tap while it is open is ignored), whose Buy button then buys that card's
// pack: the last card that opened it, nothing else. The purchase step
// checks the balance (the no-coins or no-diamonds dialog when it is short),
// takes the price and records the pack in one save (item_purchase.h), marks
// the card owned and says so; a save that failed changes nothing and says
// that. The cards are made when the window first opens and their marks are
// read again from the record each time it opens.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "player/chat_packs.h"
#include "ui/item_shop_cards.h"

namespace parvanta {

class InitMenuScript;
class LocalPlayer;

class ItemShopController : public Behaviour {
public:
    enum class Tab { Chat = 0, Emoji = 1, Meme = 2 };
    static constexpr Tab kFirstTab = Tab::Chat;

    ItemShopController(LocalPlayer& me, InitMenuScript& menu) : me_(me), menu_(menu) { skipFrames(); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Set by the scene's builder.
    std::vector<Element*> tabs;      // Chat, Emoji, Meme; role Pressed
    std::vector<Element*> pages;     // in the same order
    Element* chatCards = nullptr;    // the lists the cards go in
    Element* emojiCards = nullptr;
    Element* memeCards = nullptr;
    Element* languageButton = nullptr;  // opens and closes languageList
    Element* languageList = nullptr;    // one button per language
    Element* coinsText = nullptr;       // the balances, as the wallet has them
    Element* diamondsText = nullptr;

    void showTab(Tab tab);
    Tab shownTab() const { return tab_; }
    // The chat page shows the packs of `language` (cards of another
    // language go).
    void showLanguage(const ChatLanguage& language);
    const ChatLanguage& shownLanguage() const { return *language_; }
    void toggleLanguageList();
    // The list went (the back key closes it too).
    void languageListClosed();

    // A card's buy button, and the confirmation's Buy for the card that
    // opened it last.
    void askToBuy(ItemShopCard& card);
    void buy(ItemShopCard& card);

    const std::list<ItemShopCard>& cards() const { return cards_; }

private:
    void makeLanguageButtons();
    void makePictureCards(ShopItemKind kind);
    void addCard(ItemShopCard card);
    void refreshMarks();
    void tell(Element* dialog, const std::string& message);

    LocalPlayer& me_;
    InitMenuScript& menu_;
    std::list<ItemShopCard> cards_;  // stable addresses: each buy button holds its card
    const ChatLanguage* language_ = nullptr;
    Tab tab_ = kFirstTab;
    int walletWatch_ = 0;
};

}  // namespace parvanta
