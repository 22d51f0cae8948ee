/*
 * Turns a pack key or a card number into a shop item and carries out its purchase. The item holds
 * what the purchase needs: the record entry, the text to append, the currency and the price.
 * buyItem checks ownership, remembers the old balance and entry, pays, and restores both if the
 * save failed. Items should come from the builder functions here, which refuse packs that do not
 * exist or have no price.
 */
#include "player/item_purchase.h"

#include "platform/log.h"
#include "player/chat_packs.h"
#include "player/chat_pictures.h"
#include "player/static_strings.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string entryOf(const MyPlayerData& record, const ShopItem& item) {
    switch (item.kind) {
        case ShopItemKind::ChatPack: return record.getChats();
        case ShopItemKind::EmojiPack: return record.getEmoji();
        case ShopItemKind::MemePack: return record.getMeme();
    }
    return {};
}

// Returns a copy, so the value survives later changes to the record. Nothing means the key was
// absent, which differs from empty text: putBack then erases the key instead of setting it.
std::optional<std::string> storedValue(const MyPlayerData& record, const std::string& key) {
    const auto& data = record.localData();
    const std::string* value = data ? data->get(key) : nullptr;
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Puts a key of the record in memory back to what it was before a change
// that the save file did not take.
void putBack(MyPlayerData& record, const std::string& key, const std::optional<std::string>& before) {
    const auto& data = record.localData();
    if (!data) return;
    if (before) data->set(key, *before);
    else data->erase(key);
}

template <std::size_t N>
std::optional<int> priceOfCard(const std::array<int, N>& prices, int card, int packs) {
    // Card i sells pack i + 1, so with 6 packs on the shelf the last valid card is 4; card 5 would
    // sell pack 6, while packs end at 5.
    if (card < 0 || card >= static_cast<int>(N) || card + 1 >= packs) return std::nullopt;
    return prices[static_cast<std::size_t>(card)];
}

std::optional<ShopItem> picturePackItem(ShopItemKind kind, int card, int packs) {
    const bool emoji = kind == ShopItemKind::EmojiPack;
    const std::optional<int> price =
        emoji ? priceOfCard(StaticStrings::emojisPrices, card, packs) : priceOfCard(StaticStrings::memePrices, card, packs);
    if (!price) return std::nullopt;
    ShopItem item;
    item.kind = kind;
    // Names are looked up by pack, not by card: card 0 sells pack 1, "cat", and is titled "Cat
    // emojis".
    item.title = emoji ? capitalised(emojiPackName(card + 1)) + " emojis" : capitalised(memePackName(card + 1)) + " memes";
    item.entryKey = emoji ? MyPlayerData::EmojiKey : MyPlayerData::MemeKey;
    item.item = picturePurchaseItem(card);
    item.currency = Currency::Diamonds;
    item.price = *price;
    item.card = card;
    item.boughtEvent = emoji ? "emojiBuy" : "memeBuy";
    return item;
}

}  // namespace

std::optional<ShopItem> chatPackItem(std::string_view packKey) {
    // A key needs at least one character after the two-letter code. An unknown language leaves
    // pack empty too, so the test of pack below also protects the use of language.
    const ChatLanguage* language = packKey.size() > 2 ? chatLanguageByCode(packKey.substr(0, 2)) : nullptr;
    const std::optional<int> pack = language ? parseDigits(packKey.substr(2)) : std::nullopt;
    // The price list is checked as well as the pack count, because the price is read by the same
    // index.
    if (!pack || *pack >= language->packCount || *pack >= static_cast<int>(language->prices.size())) return std::nullopt;
    ShopItem item;
    item.kind = ShopItemKind::ChatPack;
    // English packs have a name each; the packs of any other language share a title made from the
    // language's name.
    item.title = language->code == "en" ? std::string(StaticStrings::chatNames[static_cast<std::size_t>(*pack)]) + " phrases"
                                        : std::string(language->displayName) + " phrases";
    item.entryKey = MyPlayerData::ChatsKey;
    item.packKey = chatPackKey(*language, *pack);
    item.item = chatPurchaseItem(item.packKey);
    item.currency = Currency::Coins;
    item.price = language->prices[static_cast<std::size_t>(*pack)];
    item.boughtEvent = "chatBuy";
    return item;
}

std::optional<ShopItem> emojiPackItem(int card, int packs) { return picturePackItem(ShopItemKind::EmojiPack, card, packs); }

std::optional<ShopItem> memePackItem(int card, int packs) { return picturePackItem(ShopItemKind::MemePack, card, packs); }

bool ownsItem(const MyPlayerData& record, const ShopItem& item) {
    const std::string entry = entryOf(record, item);
    if (item.kind == ShopItemKind::ChatPack) return ownsChatPack(entry, item.packKey);
    // ownsPicturePack counts packs, with the free one as 0, hence the step from card to pack.
    return ownsPicturePack(entry, item.card + 1);
}

ItemPurchase buyItem(Wallet& wallet, MyPlayerData& record, const ShopItem& item) {
    if (ownsItem(record, item)) {
        logInfo("Item shop: " + item.title + " is owned already; nothing is taken");
        return ItemPurchase::AlreadyOwned;
    }
    const std::string& balanceKey = item.currency == Currency::Coins ? MyPlayerData::CoinsKey : MyPlayerData::DiamondsKey;
    // Both old values have to be read before pay, which changes them in the record.
    const std::optional<std::string> balanceBefore = storedValue(record, balanceKey);
    const std::optional<std::string> entryBefore = storedValue(record, item.entryKey);
    // The entry is written whole, with the new item at its end: ";'0'" and card 3 become
    // ";'0';'3'".
    StringDictionary alsoSet{{item.entryKey, entryOf(record, item) + item.item}};
    if (!wallet.pay(item.currency, item.price, alsoSet)) {
        const char* unit = item.currency == Currency::Coins ? " coins" : " diamonds";
        logInfo("Item shop: " + std::to_string(wallet.balance(item.currency)) + unit + " do not cover " + item.title +
                " at " + std::to_string(item.price));
        return ItemPurchase::ShortOfFunds;
    }
    // A successful pay means only that the balance covered the price; whether the change reached
    // the save file is asked separately.
    if (!wallet.lastChangeSaved()) {
        putBack(record, balanceKey, balanceBefore);
        putBack(record, item.entryKey, entryBefore);
        // Comes after both keys are back, so that the wallet is told of the record in its restored
        // state.
        wallet.recordReplaced();
        logWarning("Item shop: the purchase of " + item.title + " was not saved; the price and the item are undone");
        return ItemPurchase::NotSaved;
    }
    logInfo("Item shop: bought " + item.title + " for " + std::to_string(item.price));
    return ItemPurchase::Bought;
}

}  // namespace parvanta
