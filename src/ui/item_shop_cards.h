// The cards of the item shop: one per pack on sale, with its title, a
// preview of what it holds (the phrases, or the twelve pictures), and either
// its buy button (the price, and in words what the tap buys) or the owned
// mark. Cards are made by the shop's tabs and switched to owned by its
// purchase step.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "player/item_purchase.h"

namespace parvanta {

struct ItemShopCard {
    // The buy button's and the owned mark's names: the card's name + these.
    static constexpr const char* kBuySuffix = "Buy";
    static constexpr const char* kOwnedSuffix = "Owned";

    ShopItem item;
    Element* card = nullptr;
    Element* buyButton = nullptr;
    Element* ownedMark = nullptr;

    // The buy button hidden and the mark shown, or the other way round.
    void showOwned(bool owned);
};

// What a price reads as: "10 000 coins", "400 diamonds".
std::string priceWords(const ShopItem& item);

// A card in `list`: the title, the preview (phrase lines, or one picture per
// name of `pictures`), the buy button and the owned mark.
ItemShopCard makeChatCard(Engine& engine, Element& list, const ShopItem& item, const std::vector<std::string>& phrases);
ItemShopCard makePictureCard(Engine& engine, Element& list, const ShopItem& item, const std::vector<Picture>& pictures,
                             const std::vector<std::string>& pictureNames);

}  // namespace parvanta
