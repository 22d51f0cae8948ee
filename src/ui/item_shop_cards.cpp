/*
 * Builds the shop's cards in three steps: startCard makes the panel and title, the chat or picture
 * maker adds its preview, and finishCard adds the buy button and owned mark. The elements belong
 * to the engine's tree under the given list, while the returned ItemShopCard only points to them.
 * Click handlers are not set here; the caller has to add them.
 */
#include "ui/item_shop_cards.h"

#include "player/amount_format.h"

namespace parvanta {
namespace {

// The base for the names of all the card's parts: emoji card 3 is "EmojiCard3", so its button is
// "EmojiCard3Buy" and its mark "EmojiCard3Owned".
std::string cardName(const ShopItem& item) {
    switch (item.kind) {
        case ShopItemKind::ChatPack: return "ChatCard_" + item.packKey;
        case ShopItemKind::EmojiPack: return "EmojiCard" + std::to_string(item.card);
        case ShopItemKind::MemePack: return "MemeCard" + std::to_string(item.card);
    }
    // Reached only if kind holds a value outside the enum.
    return "Card";
}

// The card with its title; the preview goes between the title and the
// buttons.
ItemShopCard startCard(Engine& engine, Element& list, const ShopItem& item) {
    ItemShopCard made;
    made.item = item;
    const std::string name = cardName(item);
    made.card = &engine.create(name, ElementKind::Panel, &list);
    Element& title = engine.create(name + "Title", ElementKind::Text, made.card);
    title.text = item.title;
    return made;
}

void finishCard(Engine& engine, ItemShopCard& made) {
    const std::string name = made.card->name();
    made.buyButton = &engine.create(name + ItemShopCard::kBuySuffix, ElementKind::Button, made.card);
    // The button shows just the grouped number; the label adds the title and currency, which the
    // number alone leaves out.
    made.buyButton->text = formatGrouped(made.item.price);
    made.buyButton->label = "Buy " + made.item.title + " for " + priceWords(made.item);
    made.ownedMark = &engine.create(name + ItemShopCard::kOwnedSuffix, ElementKind::Text, made.card);
    made.ownedMark->text = "Owned";
    // A new card starts as buyable, whatever the record says, until showOwned is called with the
    // real state.
    made.showOwned(false);
}

}  // namespace

void ItemShopCard::showOwned(bool owned) {
    if (buyButton) buyButton->setActive(!owned);
    if (ownedMark) ownedMark->setActive(owned);
}

std::string priceWords(const ShopItem& item) {
    return formatGrouped(item.price) + (item.currency == Currency::Coins ? " coins" : " diamonds");
}

// Phrase lines are numbered from 0 in the order given, which keeps their element names distinct
// within the card.
ItemShopCard makeChatCard(Engine& engine, Element& list, const ShopItem& item, const std::vector<std::string>& phrases) {
    ItemShopCard made = startCard(engine, list, item);
    Element& preview = engine.create(made.card->name() + "Preview", ElementKind::Panel, made.card);
    int n = 0;
    for (const std::string& phrase : phrases) {
        Element& line = engine.create(made.card->name() + "Phrase" + std::to_string(n++), ElementKind::Text, &preview);
        line.text = phrase;
    }
    finishCard(engine, made);
    return made;
}

ItemShopCard makePictureCard(Engine& engine, Element& list, const ShopItem& item, const std::vector<Picture>& pictures,
                             const std::vector<std::string>& pictureNames) {
    ItemShopCard made = startCard(engine, list, item);
    // The pictures are drawn for the eye; in words they are one line, read
    // once, instead of twelve unnamed images.
    Element& preview = engine.create(made.card->name() + "Preview", ElementKind::Panel, made.card);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Element& picture = engine.create(made.card->name() + "Picture" + std::to_string(i), ElementKind::Image, &preview);
        picture.image = pictures[i];
    }
    std::string names;
    // The separator goes before every name but the first, so two names "A" and "B" give "A, B" and
    // an empty list gives an empty text.
    for (const std::string& pictureName : pictureNames) names += (names.empty() ? "" : ", ") + pictureName;
    Element& words = engine.create(made.card->name() + "Contents", ElementKind::Text, made.card);
    words.text = names;
    finishCard(engine, made);
    return made;
}

}  // namespace parvanta
