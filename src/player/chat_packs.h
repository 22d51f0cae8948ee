// What a player can say at the table: the quick-chat phrase packs of the
// eight languages with their prices, the emoji and meme packs, and the three
// bought-items entries of the record that say which packs are his.
//
// Bought items are only ever appended to their entry:
//   "Chats": ";" + pack key per pack, e.g. ";en3;hi0" (key = language code +
//            decimal pack number);
//   "Emoji", "Meme": ";'" + shop card + "'" per pack, e.g. ";'0';'3'" (card i
//            sells pack i + 1; pack 0 is everybody's).
// A missing Emoji or Meme entry reads "error"; an item appended to it still
// reads right, because ownership of a picture pack is a substring test.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvanta {

struct ChatLanguage {
    std::string_view code;         // two letters, the start of its pack keys
    std::string_view displayName;  // as the shop's language list shows it
    int packCount;
    std::span<const int> prices;   // coins, one per pack
    // 1: the phrases are stored in the Malayalam display font's encoding
    // (Latin-1 letters that font draws as Malayalam); 0: plain Unicode.
    int font;
};

std::span<const ChatLanguage> chatLanguages();
const ChatLanguage* chatLanguageByCode(std::string_view code);
const ChatLanguage* chatLanguageByName(std::string_view displayName);

// The phrases of one pack in table order; empty for a pack that does not exist.
std::vector<std::string_view> packPhrases(const ChatLanguage& language, int pack);
std::string chatPackKey(const ChatLanguage& language, int pack);

// One pack named by the Chats entry.
struct BoughtChatPack {
    const ChatLanguage* language;
    int pack;
    bool operator==(const BoughtChatPack&) const = default;
};

// The packs the Chats entry names, in its order: split at ";", the text
// before the first ";" skipped, each further part read as code = its first
// two characters and pack = the rest as a decimal number. A part whose code
// or pack is not in the tables is skipped with a log line; a pack named twice
// is listed once.
std::vector<BoughtChatPack> boughtChatPacks(std::string_view chats);

// What a purchase appends to the Chats entry, and the owned test of a card.
std::string chatPurchaseItem(std::string_view packKey);
bool ownsChatPack(std::string_view chats, std::string_view packKey);

// One button of the chat window: the text that is sent, and the text drawn
// for it (the same, except a Malayalam phrase, drawn in Malayalam script).
struct ChatPhrase {
    std::string_view sent;
    std::string_view shown;
    bool operator==(const ChatPhrase&) const = default;
};

// The free phrases, then the phrases of every bought pack in the order of
// the Chats entry.
std::vector<ChatPhrase> chatWindowPhrases(std::string_view chats);

// How a phrase is drawn: a Malayalam phrase of the packs, which travels in
// the display font's encoding, in Malayalam script; any other text as it is.
std::string_view shownPhrase(std::string_view sent);

// --- emoji and meme packs (the picture numbers a message carries are
// pack * perPack + place, pack 0 first)

struct PictureShelf {
    int perPack = 12;
    int packs = 6;
    int count() const { return perPack * packs; }
};

std::string picturePurchaseItem(int card);
// Pack 0 is everybody's; pack p >= 1 is owned when the entry holds "'p-1'".
bool ownsPicturePack(std::string_view entry, int pack);
// Every picture number of every owned pack, ascending.
std::vector<int> ownedPictures(std::string_view entry, PictureShelf shelf);

}  // namespace parvanta
