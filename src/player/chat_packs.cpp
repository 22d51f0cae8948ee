/*
 * Looks up chat languages and their phrases, and reads and builds the text entries that say which
 * chat and picture packs were bought. A Chats entry is parsed into language and pack pairs, which
 * lead to the phrase tables and from there to the chat window's buttons. Picture packs are not
 * parsed: each pack number is tested by searching the entry for its quoted card.
 */
#include "player/chat_packs.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/log.h"
#include "player/static_strings.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

using S = StaticStrings;

// Each code must be exactly two characters, because boughtChatPacks cuts a key after the second
// one. The order here is the order chatLanguages hands out.
const std::array<ChatLanguage, 8> kLanguages = {{
    {"en", "English", S::englishChatPackCnt, S::chatPrices, 0},
    {"hi", "Hindi", S::hindiChatPackCnt, S::chatPricesHindi, 0},
    {"te", "Telugu", S::teluguChatPackCnt, S::chatPricesTelugu, 0},
    {"ta", "Tamil", S::tamilChatPackCnt, S::chatPricesTamil, 0},
    {"ma", "Malayalam", S::malayalamChatPackCnt, S::chatPricesMalayalam, 1},
    {"be", "Bengali", S::bengaliChatPackCnt, S::chatPricesBengali, 0},
    {"mr", "Marathi", S::marathiChatPackCnt, S::chatPricesMarathi, 0},
    {"gu", "Gujarathi", S::gujarathiChatPackCnt, S::chatPricesGujarathi, 0},
}};

// The table's dimensions are deduced, so one body serves every language; a pack outside the table
// gives an empty list instead of a bad index.
template <std::size_t Packs, std::size_t Phrases>
std::vector<std::string_view> phrasesOf(const std::array<std::array<std::string_view, Phrases>, Packs>& table, int pack) {
    if (pack < 0 || pack >= static_cast<int>(Packs)) return {};
    const auto& phrases = table[static_cast<std::size_t>(pack)];
    return {phrases.begin(), phrases.end()};
}

// The Malayalam phrases as the display font draws them, in Unicode, in the
// order of the pack: a browser has no such font, but every phone and desktop
// draws Malayalam script.
constexpr std::array<std::string_view, S::phrasesPerLanguagePack> kMalayalamScript = {
    "കൊല്ലരുത്",
    "വേഗം കളിക്ക്",
    "നല്ല കളി",
    "ഇന്ന് നിങ്ങളുടെ ദിവസമാണ്",
    "ഹാ ഹാ ഹാ!",
    "നിർഭാഗ്യം!",
    "നന്ദി",
    "കഷ്ടം",
    "ഇന്ന് എന്റെ ദിവസമാണ്",
    "നല്ല നീക്കം",
};

}  // namespace

std::span<const ChatLanguage> chatLanguages() { return kLanguages; }

const ChatLanguage* chatLanguageByCode(std::string_view code) {
    for (const ChatLanguage& language : kLanguages)
        if (language.code == code) return &language;
    return nullptr;
}

const ChatLanguage* chatLanguageByName(std::string_view displayName) {
    for (const ChatLanguage& language : kLanguages)
        if (language.displayName == displayName) return &language;
    return nullptr;
}

std::vector<std::string_view> packPhrases(const ChatLanguage& language, int pack) {
    if (language.code == "en") return phrasesOf(S::chatMessagesExtended, pack);
    if (language.code == "hi") return phrasesOf(S::HindichatMessages, pack);
    if (language.code == "te") return phrasesOf(S::TeluguchatMessages, pack);
    if (language.code == "ta") return phrasesOf(S::TamilchatMessages, pack);
    if (language.code == "ma") return phrasesOf(S::MalayalamchatMessages, pack);
    if (language.code == "be") return phrasesOf(S::BengalichatMessages, pack);
    if (language.code == "mr") return phrasesOf(S::MarathichatMessages, pack);
    if (language.code == "gu") return phrasesOf(S::GujratichatMessages, pack);
    return {};
}

std::string chatPackKey(const ChatLanguage& language, int pack) { return std::string(language.code) + std::to_string(pack); }

std::vector<BoughtChatPack> boughtChatPacks(std::string_view chats) {
    std::vector<BoughtChatPack> packs;
    // For ";en3;hi0" the first round has at = 0 and next = 4 and cuts out "en3"; the second has at
    // = 4 and no next, cuts out "hi0" and ends the loop.
    std::size_t at = chats.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = chats.find(';', at + 1);
        const std::string_view part = chats.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        // Moves on before the checks below, since their continue would otherwise read the same
        // part again without end.
        at = next;
        if (part.empty()) continue;
        const ChatLanguage* language = part.size() >= 2 ? chatLanguageByCode(part.substr(0, 2)) : nullptr;
        // The length test guards substr(2), which throws on a part of one character.
        const std::optional<int> pack = part.size() >= 2 ? parseDigits(part.substr(2)) : std::nullopt;
        if (!language || !pack || *pack >= language->packCount) {
            logWarning("Bought chat pack \"" + std::string(part) + "\" skipped: no such pack");
            continue;
        }
        const BoughtChatPack bought{language, *pack};
        bool listed = false;
        // Comparing language pointers is enough here, as they all point into kLanguages.
        for (const BoughtChatPack& earlier : packs) listed = listed || earlier == bought;
        if (!listed) packs.push_back(bought);
    }
    return packs;
}

std::string chatPurchaseItem(std::string_view packKey) { return ";" + std::string(packKey); }

bool ownsChatPack(std::string_view chats, std::string_view packKey) {
    // The packKey test matters because a search for empty text succeeds at once and would report a
    // pack as owned.
    return !chats.empty() && !packKey.empty() && chats.find(packKey) != std::string_view::npos;
}

// The views point into the phrase tables and not into chats, so the list stays valid after the
// argument is gone. An empty entry gives just the free phrases.
std::vector<ChatPhrase> chatWindowPhrases(std::string_view chats) {
    std::vector<ChatPhrase> phrases;
    for (std::string_view phrase : S::chatMessages) phrases.push_back({phrase, phrase});
    for (const BoughtChatPack& bought : boughtChatPacks(chats))
        for (std::string_view phrase : packPhrases(*bought.language, bought.pack)) phrases.push_back({phrase, shownPhrase(phrase)});
    return phrases;
}

std::string_view shownPhrase(std::string_view sent) {
    // Matching is by position: phrase i of the stored pack is drawn as entry i of
    // kMalayalamScript, so both tables must keep the same order.
    const auto& stored = S::MalayalamchatMessages[0];
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i] == sent) return kMalayalamScript[i];
    return sent;
}

std::string picturePurchaseItem(int card) { return ";'" + std::to_string(card) + "'"; }

bool ownsPicturePack(std::string_view entry, int pack) {
    if (pack == 0) return true;
    if (pack < 0 || entry.empty()) return false;
    // Pack 4 is looked up as "'3'". The quotes keep card 1 from being found inside "'11'".
    return entry.find("'" + std::to_string(pack - 1) + "'") != std::string_view::npos;
}

// With 12 pictures per pack, the entry ";'0'" gives 0 to 11 from the free pack and 12 to 23 from
// pack 1.
std::vector<int> ownedPictures(std::string_view entry, PictureShelf shelf) {
    std::vector<int> pictures;
    for (int pack = 0; pack < shelf.packs; ++pack) {
        if (!ownsPicturePack(entry, pack)) continue;
        for (int place = 0; place < shelf.perPack; ++place) pictures.push_back(pack * shelf.perPack + place);
    }
    return pictures;
}

}  // namespace parvanta
