// What the item shop sells and the one step that buys it. A chat pack costs
// coins, an emoji or meme pack diamonds; buying appends the item to its
// bought-items entry of the record (chat_packs.h has the format).
//
// The price and the item are one write: Wallet::pay saves the new balance
// with the new entry. When that save fails, the record in memory is put back
// as it was, so that neither the price nor the item holds anywhere: the file
// on disk never had them, and a later change (which writes the whole record)
// must not write them either. The shop then tells the player nothing was
// bought.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/my_player_data.h"
#include "player/wallet.h"

namespace parvanta {

enum class ShopItemKind { ChatPack, EmojiPack, MemePack };

struct ShopItem {
    ShopItemKind kind = ShopItemKind::ChatPack;
    std::string title;      // as the card and the dialogs say it: "Cheers phrases", "Cat emojis"
    std::string entryKey;   // the record's Chats, Emoji or Meme
    std::string item;       // what a purchase appends to it
    Currency currency = Currency::Coins;
    int price = 0;
    std::string packKey;    // a chat pack's key ("en2", "hi0")
    int card = -1;          // an emoji or meme card (card i sells pack i + 1)
    const char* boughtEvent = "";  // the usage event of a purchase
};

// The item of a chat pack's key, or nothing for a key that names no pack.
std::optional<ShopItem> chatPackItem(std::string_view packKey);
// The item of an emoji or meme card, or nothing for a card without a price
// or a pack on the shelf (`packs`, the free pack counted).
std::optional<ShopItem> emojiPackItem(int card, int packs);
std::optional<ShopItem> memePackItem(int card, int packs);

// The owned test of the item's entry: the pack key, or the quoted card, in it.
bool ownsItem(const MyPlayerData& record, const ShopItem& item);

enum class ItemPurchase {
    Bought,         // paid and recorded, in one save
    AlreadyOwned,   // nothing taken: an owned pack is not sold again
    ShortOfFunds,   // the balance is below the price: nothing changed
    NotSaved,       // the save failed: nothing changed, in memory either
};

ItemPurchase buyItem(Wallet& wallet, MyPlayerData& record, const ShopItem& item);

}  // namespace parvanta
