/*
 * Checks how the record's purchase texts become the chat items a player owns and can send. Phrase
 * packs are stored as keys, as in ";en3;hi0", and picture packs as quoted card numbers, as in
 * ";'0';'3'". The purchase functions write these texts, the parsing and ownership functions read
 * them back, and the window's list puts the free phrases before the bought packs. The tests call
 * these functions directly with plain text, so they need no device, and they also hold the
 * language table, the phrase limits and the picture names to fixed values.
 */
#include "player/chat_packs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/chat_pictures.h"
#include "player/static_strings.h"
#include "wire/chat_payload.h"
#include "wire/utf8.h"

namespace parvanta {
namespace {

using S = StaticStrings;

// The rows stand in the table's own order, as they are compared index by index; moving a language
// in the table breaks this test even if its data is unchanged.
TEST(ChatPacks, LanguageTableRowsPairCodeNamePacksPricesAndFont) {
    struct Row {
        const char* code;
        const char* name;
        int packs;
        int firstPrice;
        int font;
    };
    const std::vector<Row> rows = {
        {"en", "English", 6, 1000, 0},  {"hi", "Hindi", 1, 100000, 0},   {"te", "Telugu", 1, 100000, 0},
        {"ta", "Tamil", 1, 100000, 0},  {"ma", "Malayalam", 1, 100000, 1}, {"be", "Bengali", 1, 100000, 0},
        {"mr", "Marathi", 1, 100000, 0}, {"gu", "Gujarathi", 1, 100000, 0},
    };
    // A size mismatch has to stop the test here, since the loop reads both lists with one index.
    ASSERT_EQ(rows.size(), chatLanguages().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChatLanguage& language = chatLanguages()[i];
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(rows[i].code, language.code);
        EXPECT_EQ(rows[i].name, language.displayName);
        EXPECT_EQ(rows[i].packs, language.packCount);
        // There is one price for each pack, and the check stops the test before prices[0] could be
        // read from an empty list.
        ASSERT_EQ(static_cast<std::size_t>(language.packCount), language.prices.size());
        EXPECT_EQ(rows[i].firstPrice, language.prices[0]);
        EXPECT_EQ(rows[i].font, language.font);
        // Comparing addresses shows that both look-ups return the table's own entry, not an equal
        // copy.
        EXPECT_EQ(&language, chatLanguageByCode(rows[i].code));
        EXPECT_EQ(&language, chatLanguageByName(rows[i].name));
        for (int pack = 0; pack < language.packCount; ++pack)
            EXPECT_EQ(language.code == "en" ? 6u : 10u, packPhrases(language, pack).size()) << pack;
        // A pack number just past the last one, or below zero, gives an empty list instead of a
        // read outside the table.
        EXPECT_TRUE(packPhrases(language, language.packCount).empty());
        EXPECT_TRUE(packPhrases(language, -1).empty());
    }
    // The rows above compare the first price alone, so the rest of the English prices are held
    // here.
    EXPECT_EQ((std::vector<int>{1000, 5000, 10000, 50000, 100000, 250000}),
              std::vector<int>(chatLanguages()[0].prices.begin(), chatLanguages()[0].prices.end()));
    EXPECT_EQ(nullptr, chatLanguageByCode("xx"));
    EXPECT_EQ(nullptr, chatLanguageByName("Gujarati"));  // the list says "Gujarathi"
    EXPECT_EQ("en3", chatPackKey(*chatLanguageByCode("en"), 3));
}

TEST(ChatPacks, EveryPhraseFitsWhatAReceiverTakes) {
    for (const ChatLanguage& language : chatLanguages())
        for (int pack = 0; pack < language.packCount; ++pack)
            for (std::string_view phrase : packPhrases(language, pack)) {
                // A phrase can have two forms, the one sent and the one drawn, and both must pass
                // the receiver's check. The payload line below then proves that the sent form
                // still splits from its sender, even when it contains a ";".
                EXPECT_EQ(std::nullopt, chatPhraseProblem(phrase)) << std::string(phrase);
                EXPECT_EQ(std::nullopt, chatPhraseProblem(shownPhrase(phrase))) << std::string(phrase);
                EXPECT_TRUE(parseChatPayload(chatPayload(phrase, "Guest123456")).has_value()) << std::string(phrase);
            }
    for (std::string_view phrase : S::chatMessages) EXPECT_EQ(std::nullopt, chatPhraseProblem(phrase));
}

// Joins the keys with commas in the order given, so a case table can compare both content and
// order as one text; no packs give "".
std::string keysOf(const std::vector<BoughtChatPack>& packs) {
    std::string keys;
    for (const BoughtChatPack& bought : packs) keys += (keys.empty() ? "" : ",") + chatPackKey(*bought.language, bought.pack);
    return keys;
}

// The entry is cut at each ";" and a part counts when it is a known language code followed by a
// pack number that language has. A part that fails is dropped alone: in ";en6;en5" the first is
// out of range and the second still counts.
TEST(ChatPacks, BoughtChatsEntryParsesToItsPacksInEntryOrder) {
    const struct {
        const char* entry;
        const char* packs;
    } cases[] = {
        {"", ""},
        {";en3;hi0", "en3,hi0"},
        {";hi0;en3", "hi0,en3"},           // the entry's order, not the table's
        {";en0", "en0"},
        {"en0", ""},                       // the text before the first ";" is skipped
        {"error;en0", "en0"},
        {";en3;;hi0", "en3,hi0"},          // an empty part names nothing
        {";en3;", "en3"},
        {";xx0;en1", "en1"},               // unknown code
        {";EN1", ""},                      // codes are lower case
        {";en6;en5", "en5"},               // English has packs 0..5
        {";hi1", ""},
        {";en", ""},                       // no pack number
        {";e", ""},
        {";en-1", ""},
        {";en 1", ""},
        {";en1x", ""},
        {";en99999999999", ""},
        {";en3;en3", "en3"},               // bought twice, listed once
        {";ma0;ta0;te0;be0;mr0;gu0", "ma0,ta0,te0,be0,mr0,gu0"},
        {";;D", ""},                       // a phrase, not a pack key
    };
    for (const auto& c : cases) EXPECT_EQ(c.packs, keysOf(boughtChatPacks(c.entry))) << '"' << c.entry << '"';
}

TEST(ChatPacks, PurchaseItemsAppendToTheirEntryAndTheOwnedTestsReadThem) {
    std::string chats;
    // Each item brings its own leading ";", so appending to an empty entry gives ";en3" and then
    // ";en3;hi0".
    chats += chatPurchaseItem("en3");
    chats += chatPurchaseItem("hi0");
    EXPECT_EQ(";en3;hi0", chats);
    EXPECT_EQ("en3,hi0", keysOf(boughtChatPacks(chats)));
    EXPECT_TRUE(ownsChatPack(chats, "en3"));
    EXPECT_TRUE(ownsChatPack(chats, "hi0"));
    EXPECT_FALSE(ownsChatPack(chats, "en0"));
    // No phrase pack comes free by this test, unlike picture pack 0 below; the free phrases are a
    // list of their own.
    EXPECT_FALSE(ownsChatPack("", "en0"));

    // Card n sells pack n + 1, because pack 0 belongs to everyone: ";'0';'3'" gives packs 0, 1 and
    // 4.
    const struct {
        const char* entry;
        std::vector<int> ownedPacks;
    } pictures[] = {
        {"", {0}},
        {"error", {0}},
        {"error;'0'", {0, 1}},  // appended to a missing entry's "error"
        {";'0';'3'", {0, 1, 4}},
        {";'2'", {0, 3}},
        {";'4'", {0, 5}},
        {";'5'", {0}},          // card 5 would sell pack 6, which does not exist
        {"'1'", {0, 2}},        // a substring test, wherever the item stands
        {";1;2", {0}},          // items are quoted
    };
    for (const auto& c : pictures) {
        std::vector<int> owned;
        // Asking for each of the six packs also shows one that is owned by mistake.
        for (int pack = 0; pack < 6; ++pack)
            if (ownsPicturePack(c.entry, pack)) owned.push_back(pack);
        EXPECT_EQ(c.ownedPacks, owned) << c.entry;
    }
    EXPECT_EQ(";'0'", picturePurchaseItem(0));
    EXPECT_EQ(";'0';'3'", picturePurchaseItem(0) + picturePurchaseItem(3));
    // A negative pack is not owned, and does not pass for the free one.
    EXPECT_FALSE(ownsPicturePack(";'0'", -1));
}

TEST(ChatPacks, OwnedPicturesAreEveryNumberOfEveryOwnedPackAscending) {
    const PictureShelf shelf;  // 6 packs of 12
    std::vector<int> free(12);
    for (int i = 0; i < 12; ++i) free[i] = i;
    EXPECT_EQ(free, ownedPictures("", shelf));
    std::vector<int> withPack3 = free;
    // Card '2' is pack 3, which starts at 3 * 12 = 36 and ends at 47.
    for (int i = 36; i < 48; ++i) withPack3.push_back(i);
    EXPECT_EQ(withPack3, ownedPictures(";'2'", shelf));
    // Bought in any order, listed in pack order.
    EXPECT_EQ(ownedPictures(";'0';'4'", shelf), ownedPictures(";'4';'0'", shelf));
    // Five cards and the free pack make 6 * 12 = 72 pictures, the last being number 71.
    EXPECT_EQ(72u, ownedPictures(";'0';'1';'2';'3';'4'", shelf).size());
    EXPECT_EQ(71, ownedPictures(";'0';'1';'2';'3';'4'", shelf).back());
}

TEST(ChatPacks, WindowListsTheFreePhrasesThenEachBoughtPackInEntryOrder) {
    const std::vector<ChatPhrase> fresh = chatWindowPhrases("");
    ASSERT_EQ(18u, fresh.size());
    EXPECT_EQ("Please don't kill", fresh.front().sent);
    EXPECT_EQ("Nice move", fresh.back().sent);

    const std::vector<ChatPhrase> bought = chatWindowPhrases(";en3;hi0");
    // Indexes 18 to 23 are the English pack and 24 to 33 the Hindi one, the order in which the
    // entry names them.
    ASSERT_EQ(18u + 6u + 10u, bought.size());
    EXPECT_EQ("OMG", bought[18].sent);
    EXPECT_EQ("YOLO", bought[23].sent);
    EXPECT_EQ("मत मारो", bought[24].sent);
    EXPECT_EQ("अच्छा कदम", bought.back().sent);
    // In these languages the text sent is the text drawn; Malayalam, tested below, is the
    // exception.
    for (const ChatPhrase& phrase : bought) EXPECT_EQ(phrase.sent, phrase.shown);

    const std::vector<ChatPhrase> emoticons = chatWindowPhrases(";en1");
    // The fourth phrase of this pack contains the separator itself, which the payload has to
    // survive.
    EXPECT_EQ(";D", emoticons[18 + 3].sent);
}

TEST(ChatPacks, MalayalamIsSentInTheDisplayFontEncodingAndDrawnInItsScript) {
    const std::vector<ChatPhrase> phrases = chatWindowPhrases(";ma0");
    ASSERT_EQ(28u, phrases.size());
    for (std::size_t i = 0; i < 10; ++i) {
        const ChatPhrase& phrase = phrases[18 + i];
        EXPECT_EQ(S::MalayalamchatMessages[0][i], phrase.sent);
        // The drawn form follows from the sent text alone, so a device that receives the phrase
        // can work it out too.
        EXPECT_EQ(phrase.shown, shownPhrase(phrase.sent));
        // Every letter drawn is of the Malayalam block (or a blank or "!").
        for (std::size_t at = 0; at < phrase.shown.size();) {
            // The loop moves on by the bytes of the character just read; stopping at an invalid
            // one keeps it from stepping on through broken text.
            const CodePoint point = nextCodePoint(phrase.shown, at);
            ASSERT_TRUE(point.valid);
            EXPECT_TRUE((point.value >= 0x0D00 && point.value <= 0x0D7F) || point.value == ' ' || point.value == '!')
                << std::string(phrase.sent) << " draws U+" << std::hex << static_cast<unsigned>(point.value);
            at += point.bytes.size();
        }
    }
    EXPECT_EQ("നന്ദി", shownPhrase("\\\u00B5n"));  // "thanks"
    EXPECT_EQ("Well played", shownPhrase("Well played"));
}

// The named pictures end at 71. A number outside the range, such as 72 or -1, still gets a name
// made from the number, so a listener never meets an empty one.
TEST(ChatPictures, NamesSayWhatEachPictureShows) {
    const struct {
        int number;
        const char* emoji;
        const char* meme;
    } cases[] = {
        {0, "Grinning face", "GG, dancing pawn"},
        {13, "Laughing cat", "LOL, rolling dice"},
        {71, "Cheeky monster", "BYE, thunder cloud"},
        {72, "Emoji 72", "Meme 72"},
        {-1, "Emoji -1", "Meme -1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.emoji, emojiName(c.number));
        EXPECT_EQ(c.meme, memeName(c.number));
    }
}

}  // namespace
}  // namespace parvanta
