/*
 * Runs the item shop from making its cards to buying a pack. Waking builds the language buttons,
 * the chat cards of the first language and the picture cards, all kept in cards_. A buy button
 * leads to askToBuy, which loads the menu's shared confirm button with the chosen item, and that
 * button leads to buy, which reports the outcome through the menu's dialogs. Owned marks come from
 * the player's record, and the balance labels follow the wallet until the controller is destroyed.
 */
#include "ui/item_shop_controller.h"

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "player/amount_format.h"
#include "player/analytics_log.h"
#include "player/chat_pictures.h"
#include "player/local_player.h"
#include "player/static_game_variables.h"
#include "ui/init_menu_script.h"

namespace parvanta {
namespace {

// Compares what identifies a pack, not its title or price, so a card that was removed and made
// again still matches.
bool sameItem(const ShopItem& a, const ShopItem& b) {
    return a.kind == b.kind && a.packKey == b.packKey && a.card == b.card;
}

std::string languageButtonName(const ChatLanguage& language) { return "ItemShopLanguage_" + std::string(language.code); }

// However the language list closes (a language chosen, the drop-down tapped
// again, the back key), the drop-down says so and takes the focus back.
class LanguageListWatch : public Behaviour {
public:
    explicit LanguageListWatch(ItemShopController& shop) : shop_(shop) { skipFrames(); }
    void onDisable() override { shop_.languageListClosed(); }

private:
    ItemShopController& shop_;
};

}  // namespace

// The language buttons come before showLanguage, which looks them up by name to mark the chosen
// one. The list is hidden before its watch is added, so this first closing does not ask for the
// focus.
void ItemShopController::awake() {
    makeLanguageButtons();
    if (languageButton) languageButton->onClick = [this] { toggleLanguageList(); };
    if (languageList) {
        languageList->setActive(false);
        languageList->add<LanguageListWatch>(*this);
    }
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const Tab tab = static_cast<Tab>(i);
        tabs[i]->onClick = [this, tab] { showTab(tab); };
    }
    showLanguage(chatLanguages().front());
    makePictureCards(ShopItemKind::EmojiPack);
    makePictureCards(ShopItemKind::MemePack);
    showTab(kFirstTab);
    walletWatch_ = me_.wallet.observe([this](int coins, int diamonds) {
        if (coinsText) coinsText->text = formatBalanceLabel(coins) + " coins";
        if (diamondsText) diamondsText->text = formatBalanceLabel(diamonds) + " diamonds";
    });
}

void ItemShopController::onEnable() { refreshMarks(); }

void ItemShopController::onDisable() {
    // Closing the list with the window keeps it from being open already when the shop is next
    // shown.
    if (languageList) languageList->setActive(false);
}

void ItemShopController::onDestroy() {
    // The observer captures this controller, so it must not outlive it. An id of 0 means that
    // awake never registered one.
    if (walletWatch_) me_.wallet.forget(walletWatch_);
}

void ItemShopController::makeLanguageButtons() {
    if (!languageList) return;
    for (const ChatLanguage& language : chatLanguages()) {
        Element& button = engine().create(languageButtonName(language), ElementKind::Button, languageList);
        button.text = std::string(language.displayName);
        button.role = ElementRole::Pressed;
        // Points into chatLanguages() itself, not at a copy: showLanguage keeps the address and
        // compares by it.
        const ChatLanguage* chosen = &language;
        button.onClick = [this, chosen] {
            // The list is open when one of its buttons is tapped, so the toggle after the change
            // of language closes it.
            showLanguage(*chosen);
            toggleLanguageList();
        };
    }
}

// Tabs and pages are matched by index and must hold no null entries. For Tab::Emoji, index 1 gets
// value 1 and an active page, while 0 and 2 are switched off.
void ItemShopController::showTab(Tab tab) {
    tab_ = tab;
    for (std::size_t i = 0; i < tabs.size(); ++i) tabs[i]->value = static_cast<Tab>(i) == tab ? 1 : 0;
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i]->setActive(static_cast<Tab>(i) == tab);
    if (languageList && languageList->activeSelf()) toggleLanguageList();
}

// Replaces the chat cards and leaves the picture cards alone. The argument must be an entry of
// chatLanguages(), since its address is stored and later compared to find the pressed button.
void ItemShopController::showLanguage(const ChatLanguage& language) {
    logInfo("Item shop: the chat packs in " + std::string(language.displayName));
    language_ = &language;
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (it->item.kind != ShopItemKind::ChatPack) {
            ++it;
            continue;
        }
        // The element lasts to the end of the frame; its card does not.
        it->buyButton->onClick = nullptr;
        engine().destroy(*it->card);
        // erase returns the next card, which keeps the loop valid. In a std::list the other cards
        // stay where they are, so the pointers in their click handlers still hold.
        it = cards_.erase(it);
    }
    // Without a chatCards list no chat card is made, but the language is still changed.
    for (int pack = 0; pack < language.packCount && chatCards; ++pack) {
        const std::optional<ShopItem> item = chatPackItem(chatPackKey(language, pack));
        if (!item) continue;
        std::vector<std::string> phrases;
        for (std::string_view phrase : packPhrases(language, pack)) phrases.emplace_back(shownPhrase(phrase));
        addCard(makeChatCard(engine(), *chatCards, *item, phrases));
    }
    if (languageButton) {
        languageButton->text = std::string(language.displayName);
        languageButton->label = "Language: " + std::string(language.displayName);
    }
    if (languageList)
        for (const ChatLanguage& other : chatLanguages())
            if (Element* button = languageList->child(languageButtonName(other))) button->value = &other == &language ? 1 : 0;
    // New cards start as buyable, so the packs already owned have to be marked now.
    refreshMarks();
}

void ItemShopController::toggleLanguageList() {
    if (!languageList || !languageButton) return;
    if (languageList->activeSelf()) {
        languageList->setActive(false);  // LanguageListWatch does the rest
        return;
    }
    languageList->setActive(true);
    languageButton->value = 1;
    // The keyboard's place follows: on the language shown.
    if (Element* shown = language_ ? languageList->child(languageButtonName(*language_)) : nullptr) engine().focus(*shown);
}

// Runs from the list's onDisable, whichever way it closed. The focus moves only while the shop
// itself is active, so closing the whole window does not pull it back to a hidden button.
void ItemShopController::languageListClosed() {
    if (!languageButton) return;
    languageButton->value = 0;
    if (element().activeInHierarchy()) engine().focus(*languageButton);
}

// Makes one card per pack after the first, whose pictures get no card. With 12 pictures per pack,
// card 0 shows numbers 12 to 23 and card 1 shows 24 to 35; with 6 packs there are 5 cards.
void ItemShopController::makePictureCards(ShopItemKind kind) {
    const StaticGameVariablesController* shelf = StaticGameVariablesController::find();
    Element* list = kind == ShopItemKind::EmojiPack ? emojiCards : memeCards;
    if (!shelf || !list) return;
    const bool emoji = kind == ShopItemKind::EmojiPack;
    const std::vector<Picture>& pictures = emoji ? shelf->emoji : shelf->meme;
    const int perPack = emoji ? shelf->emojiPerPack : shelf->memePerPack;
    const int packs = emoji ? shelf->packsCount : shelf->memepacksCount;
    for (int card = 0; card + 1 < packs; ++card) {
        const std::optional<ShopItem> item = emoji ? emojiPackItem(card, packs) : memePackItem(card, packs);
        if (!item) continue;
        std::vector<Picture> preview;
        std::vector<std::string> names;
        for (int place = 0; place < perPack; ++place) {
            const int number = (card + 1) * perPack + place;
            // A picture list that ends early gives a shorter preview instead of a read past its
            // end.
            if (number >= static_cast<int>(pictures.size())) break;
            preview.push_back(pictures[static_cast<std::size_t>(number)]);
            names.push_back(emoji ? emojiName(number) : memeName(number));
        }
        addCard(makePictureCard(engine(), *list, *item, preview, names));
    }
}

// The handler is bound after the card is in the list, because it keeps the address of the stored
// card; the parameter is gone when this returns.
void ItemShopController::addCard(ItemShopCard card) {
    cards_.push_back(std::move(card));
    ItemShopCard* added = &cards_.back();
    added->buyButton->onClick = [this, added] { askToBuy(*added); };
}

void ItemShopController::refreshMarks() {
    for (ItemShopCard& card : cards_) card.showOwned(ownsItem(me_.record, card.item));
}

void ItemShopController::askToBuy(ItemShopCard& card) {
    Element* dialog = menu_.dialogPurchaseConfirm;
    Element* confirm = menu_.purchaseConfirmButton;
    // While the dialog is open its question and its confirm handler stay as they are, so what is
    // asked and what is bought cannot differ.
    if (!dialog || !confirm || dialog->activeSelf()) return;
    const std::string question = "Buy " + card.item.title + " for " + priceWords(card.item) + "?";
    dialog->text = question;
    dialog->label = question;
    // The item is copied rather than the card referenced: a change of language erases chat cards,
    // so the confirm step searches cards_ again for a matching one.
    const ShopItem item = card.item;
    confirm->onClick = [this, item] {
        for (ItemShopCard& shown : cards_)
            if (sameItem(shown.item, item)) return buy(shown);
        logWarning("Item shop: the card of " + item.title + " is gone; nothing is bought");
        if (menu_.dialogPurchaseConfirm) menu_.dialogPurchaseConfirm->setActive(false);
    };
    dialog->setActive(true);
}

// The confirmation closes first, so that it is not left open beside the result dialog. The card
// must still be in cards_.
void ItemShopController::buy(ItemShopCard& card) {
    if (menu_.dialogPurchaseConfirm) menu_.dialogPurchaseConfirm->setActive(false);
    switch (buyItem(me_.wallet, me_.record, card.item)) {
        case ItemPurchase::Bought:
            card.showOwned(true);
            Device::current().state<AnalyticsLog>().logEvent(card.item.boughtEvent);
            tell(menu_.dialogPurchaseSuccess,
                 card.item.title + " bought. They are in the chat window from your next online match.");
            return;
        // Only the mark is corrected; no dialog opens and no purchase event is logged.
        case ItemPurchase::AlreadyOwned: card.showOwned(true); return;
        case ItemPurchase::ShortOfFunds:
            // The empty message makes tell leave the dialog's own text as it is.
            tell(card.item.currency == Currency::Coins ? menu_.dialogNoCoins : menu_.dialogNoDiam, {});
            return;
        case ItemPurchase::NotSaved:
            tell(menu_.dialogPurchaseFailed,
                 "The purchase could not be saved on this device, so nothing was taken and " + card.item.title +
                     " were not bought. Try again later.");
            return;
    }
}

// Text and label are set together, so both give the same message; an empty message changes neither
// and just opens the dialog.
void ItemShopController::tell(Element* dialog, const std::string& message) {
    if (!dialog) return;
    if (!message.empty()) {
        dialog->text = message;
        dialog->label = message;
    }
    dialog->setActive(true);
}

}  // namespace parvanta
