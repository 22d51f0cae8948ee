#include "wire/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "wire/json.h"

namespace parvanta {
namespace {

// One walk decides for the wire reader and writer, the server's name checks
// and the save file: each case is what every one of them must see.
struct Utf8Case {
    const char* what;
    std::string text;
    std::size_t firstInvalid;  // npos: all well-formed
};

const std::size_t kAll = std::string_view::npos;

const Utf8Case kCases[] = {
    {"empty", "", kAll},
    {"ASCII", "Hello", kAll},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2", kAll},
    {"highest code point", "\xF4\x8F\xBF\xBF", kAll},
    {"last before the surrogates", "\xED\x9F\xBF", kAll},
    {"overlong two bytes", "a\xC0\x80", 1},
    {"overlong C1", "\xC1\xBF", 0},
    {"overlong three bytes", "\xE0\x9F\xBF", 0},
    {"overlong four bytes", "ab\xF0\x8F\xBF\xBF", 2},
    {"surrogate", "\xED\xA0\x80", 0},
    {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"lead F5", "\xF5\x80\x80\x80", 0},
    {"lead FF", "x\xFF", 1},
    {"lone continuation", "\x80", 0},
    {"cut short", "\xE2\x82", 0},
    {"continuation missing mid-text", "\xE2\x82z", 0},
    {"bad after good", "\xC3\xA9\xC3", 2},
};

TEST(Utf8, EveryReaderHoldsTextToTheSameWalk) {
    for (const Utf8Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstInvalidUtf8(c.text), c.firstInvalid);
        EXPECT_EQ(isValidUtf8(c.text), c.firstInvalid == kAll);
        // The JSON reader takes the text as a string exactly when it is
        // well-formed; the writer replaces what is not with U+FFFD, so what
        // it writes always reads back.
        const std::string quoted = "\"" + c.text + "\"";
        EXPECT_EQ(json::parse(quoted).has_value(), c.firstInvalid == kAll);
        std::string written;
        json::writeString(c.text, written);
        const std::optional<json::Value> read = json::parse(written);
        ASSERT_TRUE(read.has_value());
        if (c.firstInvalid == kAll) EXPECT_EQ(read->asString(), c.text);
        else EXPECT_NE(read->asString().find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST(Utf8, WalkReturnsABadByteAloneAndAGoodSequenceWhole) {
    const std::string text = "\xE2\x82\xAC\xE2\x82";
    CodePoint c = nextCodePoint(text, 0);
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.value, U'\u20AC');
    EXPECT_EQ(c.bytes.size(), 3u);
    c = nextCodePoint(text, 3);
    EXPECT_FALSE(c.valid);
    EXPECT_EQ(c.bytes.size(), 1u);
}

}  // namespace
}  // namespace parvanta
