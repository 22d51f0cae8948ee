/*
 * Pins the game's constant tables: bids with their labels, chat phrase packs with their prices,
 * preference keys with their defaults, and service identifiers. The tables are read directly,
 * without starting the app. Phrases go through one path: expectWellFormedPacks walks a language's
 * packs and hands each phrase to decodeUtf8, which the Malayalam test also calls to look at single
 * characters. The tests share no state, so they can run in any order.
 */
#include "player/static_strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace parvanta {
namespace {

using S = StaticStrings;

TEST(StaticStrings, BidTableRowsPairFeeWithItsText) {
    // Both sizes are asserted first, because the lines below index up to 9 and a shorter table
    // would be read past its end.
    ASSERT_EQ(S::bidValues.size(), 10u);
    ASSERT_EQ(S::bidValuesStrings.size(), 10u);
    EXPECT_EQ(S::bidValues[0], 300);
    EXPECT_EQ(S::bidValuesStrings[0], "300");
    EXPECT_EQ(S::bidValues[4], 15000);
    EXPECT_EQ(S::bidValuesStrings[4], "15K");
    EXPECT_EQ(S::bidValues[7], 1500000);
    EXPECT_EQ(S::bidValuesStrings[7], "1.5M");
    EXPECT_EQ(S::bidValues[9], 40000000);
    EXPECT_EQ(S::bidValuesStrings[9], "40M");
    // Starts at 1 so that i - 1 exists. The comparison is strict, so a repeated bid fails as well
    // as one out of order.
    for (size_t i = 1; i < S::bidValues.size(); ++i) EXPECT_LT(S::bidValues[i - 1], S::bidValues[i]);
}

// Decodes UTF-8; false on any malformed sequence.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    // The step is taken at the bottom of the loop, since a character is one to four bytes long.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length. 0 marks a byte that cannot start a
        // character, such as a continuation byte (10xxxxxx).
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, before the inner loop would read
        // beyond it.
        if (length == 0 || i + length > text.size()) return false;
        // The mask drops the length bits and keeps the payload: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each further byte adds six bits. For C3 83 the first byte gives 3, then (3 << 6) | 3
            // = 0xC3, which is U+00C3.
            cp = (cp << 6) | (next & 0x3F);
        }
        // Characters go out as they are decoded, so after a false return the vector still holds
        // those before the bad sequence.
        out.push_back(cp);
        i += length;
    }
    return true;
}

// Works for any table with size() whose packs iterate as string views. The counts are constants
// apart from the tables, so adding a pack means changing both.
template <typename Packs>
void expectWellFormedPacks(const Packs& packs, int packCount, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(static_cast<int>(packs.size()), packCount);
    for (const auto& pack : packs) {
        for (std::string_view phrase : pack) {
            std::vector<char32_t> cps;
            EXPECT_FALSE(phrase.empty());
            EXPECT_TRUE(decodeUtf8(phrase, cps)) << std::string(phrase);
        }
    }
}

TEST(StaticStrings, PhrasePacksHaveTheirCountsAndReadableText) {
    EXPECT_EQ(S::chatMessages.size(), 18u);
    EXPECT_EQ(S::chatMessages.front(), "Please don't kill");
    EXPECT_EQ(S::chatMessages.back(), "Nice move");
    // A pack and its name are matched by position: chatNames[3] names the pack that runs from
    // "OMG" to "YOLO".
    EXPECT_EQ(S::chatNames.size(), S::chatMessagesExtended.size());
    EXPECT_EQ(S::chatNames[3], "Gags");
    EXPECT_EQ(S::chatMessagesExtended[3].front(), "OMG");
    EXPECT_EQ(S::chatMessagesExtended[3].back(), "YOLO");
    EXPECT_EQ(S::chatMessagesExtended[1][3], ";D");

    expectWellFormedPacks(S::chatMessagesExtended, S::englishChatPackCnt, "English");
    expectWellFormedPacks(S::HindichatMessages, S::hindiChatPackCnt, "Hindi");
    expectWellFormedPacks(S::TeluguchatMessages, S::teluguChatPackCnt, "Telugu");
    expectWellFormedPacks(S::TamilchatMessages, S::tamilChatPackCnt, "Tamil");
    expectWellFormedPacks(S::MalayalamchatMessages, S::malayalamChatPackCnt, "Malayalam");
    expectWellFormedPacks(S::BengalichatMessages, S::bengaliChatPackCnt, "Bengali");
    expectWellFormedPacks(S::MarathichatMessages, S::marathiChatPackCnt, "Marathi");
    expectWellFormedPacks(S::GujratichatMessages, S::gujarathiChatPackCnt, "Gujarathi");
    // One price per pack, found by the pack's index.
    EXPECT_EQ(S::chatPrices.size(), static_cast<size_t>(S::englishChatPackCnt));
    EXPECT_EQ(S::chatPricesHindi.size(), static_cast<size_t>(S::hindiChatPackCnt));
    EXPECT_EQ(S::HindichatMessages[0][0], "मत मारो");
}

TEST(StaticStrings, MalayalamPhrasesStayInTheDisplayFontEncoding) {
    // The display font draws Latin-1 code points; any character above U+00FF
    // (a "repaired" Unicode Malayalam phrase) would show as a blank box.
    for (std::string_view phrase : S::MalayalamchatMessages[0]) {
        std::vector<char32_t> cps;
        ASSERT_TRUE(decodeUtf8(phrase, cps));
        for (char32_t cp : cps) EXPECT_LE(cp, 0xFFu) << std::string(phrase);
    }
    // Backslashes are literal characters, not escapes.
    EXPECT_EQ(S::MalayalamchatMessages[0][2], "\\\u00C3 Ifn");
    EXPECT_EQ(S::MalayalamchatMessages[0][9], "\\\u00C3 \\o\u00A1w");
}

TEST(StaticStrings, MissingPreferencesReadAsTheirDefaults) {
    EXPECT_EQ(preferenceIntDefault("EnableSounds"), 0);
    EXPECT_EQ(preferenceIntDefault("EnableVibrations"), 0);
    EXPECT_EQ(preferenceIntDefault("EnableNotifications"), 0);
    EXPECT_EQ(preferenceIntDefault("GamesPlayed"), 1);
    // No default is something other than a default of 0: a key without one gives nullopt, just
    // like a key the table does not know.
    EXPECT_EQ(preferenceIntDefault("LoggedType"), std::nullopt);
    EXPECT_EQ(preferenceIntDefault("NoSuchKey"), std::nullopt);
    EXPECT_EQ(S::SoundsKey, "EnableSounds");
    EXPECT_EQ(S::PrivateRoomKey, "EnablePrivateRoomRequestes");
}

TEST(StaticStrings, ServiceIdentifiersHaveTheirForms) {
    EXPECT_NE(S::AndroidPackageName.find('.'), std::string_view::npos);
    ASSERT_EQ(S::ITunesAppID.size(), 10u);
    // The cast matters because isdigit is undefined for a negative char.
    for (char c : S::ITunesAppID) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    ASSERT_EQ(S::ChatAppId.size(), 36u);
    // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12, the usual written form
    // of a UUID.
    for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(S::ChatAppId[dash], '-');
}

}  // namespace
}  // namespace parvanta
