/*
 * Holds the text form of a chat message, content then ";" then sender, and the checks on its
 * content. parseChatPayload gives nothing for a malformed message, while chatPhraseProblem gives a
 * value when a phrase is refused; parseDigits reads picture numbers.
 */
#include "wire/chat_payload.h"

#include <gtest/gtest.h>

#include <string>

#include "wire/number_text.h"

namespace parvanta {
namespace {

// In "a;b;c;Guest1" the last ";" leaves "a;b;c" and "Guest1". Either side being empty, or the text
// being far too long, refuses the whole message.
TEST(ChatPayload, SenderIsAfterTheLastSeparatorAndTheContentKeepsItsOwn) {
    const struct {
        std::string text;
        bool ok;
        const char* content;
        const char* sender;
    } cases[] = {
        {"Well played;Guest123456", true, "Well played", "Guest123456"},
        {";D;Guest123456", true, ";D", "Guest123456"},  // the emoticon keeps its ";"
        {"a;b;c;Guest1", true, "a;b;c", "Guest1"},
        {"14;Guest123456", true, "14", "Guest123456"},
        {"Well played", false, "", ""},
        {";Guest1", false, "", ""},  // no content
        {"Hi;", false, "", ""},      // no sender
        {";", false, "", ""},
        {"", false, "", ""},
        {std::string(300, 'x') + ";Guest1", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto payload = parseChatPayload(c.text);
        ASSERT_EQ(c.ok, payload.has_value()) << c.text;
        if (!payload) continue;
        EXPECT_EQ(c.content, payload->content);
        EXPECT_EQ(c.sender, payload->sender);
    }
    // What is sent is what a device splitting at the first ";" reads too.
    EXPECT_EQ("Well played;Guest1", chatPayload("Well played", "Guest1"));
    EXPECT_EQ(";D;Guest1", chatPayload(";D", "Guest1"));
}

TEST(ChatPayload, PhrasesAreShortCleanText) {
    // The limit of 40 does not count bytes: the Hindi row takes 48 bytes in UTF-8 but has 18 code
    // points, and passes.
    const struct {
        std::string phrase;
        bool ok;
    } cases[] = {
        {"Well played", true},
        {"आज तुम्हारा दिन है", true},
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {"line\nbreak", false},
        {"tab\there", false},
        {"\xc2\x85next line", false},  // C1 control
        {"\xff\xfe", false},
        {"\xe0\xa4", false},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(c.ok, !chatPhraseProblem(c.phrase).has_value()) << c.phrase;
}

TEST(ChatPayload, PictureNumbersArePlainDigits) {
    // What a receiver takes as the emoji or meme number of a message.
    const struct {
        // Nine digits are the most taken, which keeps the value inside an int. Leading zeros are
        // allowed, and the picture range is not tested here, so 1000 is still a number.
        const char* text;
        std::optional<int> number;
    } cases[] = {
        {"0", 0},       {"14", 14},          {"71", 71},         {"007", 7},
        {"1000", 1000}, {"999999999", 999999999},
        {"-1", {}},     {"+1", {}},          {" 1", {}},         {"1 ", {}},
        {"1e3", {}},    {"", {}},            {"x", {}},          {"1234567890", {}},
        {"0x10", {}},   {"1.0", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.number, parseDigits(c.text)) << c.text;
}

}  // namespace
}  // namespace parvanta
