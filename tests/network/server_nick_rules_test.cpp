// Names a client may choose: "_BOT" in any spelling a reader would take for
// it, and characters that would act on a terminal or turn text around.
#include <gtest/gtest.h>

#include "wire/nick_rules.h"

namespace parvanta::wire {
namespace {

struct Spelling {
    const char* nick;
    bool bot;
};

TEST(NickRules, BotSpellingsAreFoundThroughCaseWidthInvisiblesAndLookAlikes) {
    const Spelling spellings[] = {
        {"Evil_BOT1", true},
        {"_bot1", true},
        {"_BoT", true},
        {"\xEF\xBC\xBF" "BOT1", true},                         // fullwidth low line
        {"_\xEF\xBC\xA2\xEF\xBC\xAF\xEF\xBC\xB4", true},       // fullwidth B O T
        {"_\xE2\x80\x8B" "BOT1", true},                        // zero-width space
        {"_B\xE2\x81\xA0OT", true},                            // word joiner
        {"_BO\xEF\xBB\xBFT", true},                            // byte order mark
        {"_B\xC2\xAD" "OT", true},                             // soft hyphen
        {"_B\xCC\x87OT", true},                                // combining dot above
        {"_\xD0\x92\xD0\x9E\xD0\xA2", true},                   // Cyrillic VE O TE
        {"_\xCE\x92\xCE\x9F\xCE\xA4", true},                   // Greek BETA OMICRON TAU
        {"_\xD0\xB2\xD0\xBE\xD1\x82", true},                   // Cyrillic lower ve o te
        {"Ana", false},
        {"BOT", false},
        {"_BO T", false},
        {"Robot_B", false},
        {"Zo\xC3\xAB", false},
        {"\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81", false},   // Cyrillic "Boris"
        {"", false},
    };
    for (const Spelling& s : spellings) EXPECT_EQ(looksLikeBotNick(s.nick), s.bot) << s.nick;
}

TEST(NickRules, FoldingKeepsOtherTextAndBrokenBytes) {
    EXPECT_EQ(foldLookAlikes("Zo\xC3\xAB"), "ZO\xC3\xAB");
    EXPECT_EQ(foldLookAlikes("\xEF\xBC\xA1" "b\xE2\x80\x8D" "c"), "ABC");
    EXPECT_EQ(foldLookAlikes("a\xFF" "b"), "A\xFF" "B");
}

struct Name {
    std::string text;
    bool safe;
};

TEST(NickRules, ControlAndDirectionCharactersAreRefused) {
    const Name names[] = {
        {"HALL", true},
        {"Zo\xC3\xAB & Bo", true},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},
        {"_\xE2\x80\x8B" "BOT1", true},  // invisible but harmless here: the nick rules catch it
        {std::string("HA\0LL", 5), false},
        {"\x1B[31mRED", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"del\x7F", false},
        {"c1\xC2\x9B" "31m", false},
        {"\xE2\x80\xAE" "LLAH", false},  // right-to-left override
        {"\xE2\x81\xA6" "x", false},     // left-to-right isolate
        {"\xE2\x81\xA9", false},         // pop directional isolate
        {"\xC0\xAF", false},             // overlong
        {"\xED\xA0\x80", false},         // surrogate
        {"cut\xE2\x80", false},
    };
    for (const Name& n : names) EXPECT_EQ(!unsafeNameCharacter(n.text).has_value(), n.safe) << n.text;
    EXPECT_EQ(unsafeNameCharacter("\x1B[31m"), "the control character U+001B is not allowed");
}

TEST(NickRules, ASemicolonWouldSplitTheMatchMessagesThatEndWithTheNick) {
    const Name nicks[] = {
        {"Guest123456", true}, {"Zo\xC3\xAB", true}, {";D", false}, {"Ann;", false}, {"a;b", false}, {";", false},
    };
    for (const Name& n : nicks) EXPECT_EQ(!nickProblem(n.text).has_value(), n.safe) << n.text;
}

}  // namespace
}  // namespace parvanta::wire
