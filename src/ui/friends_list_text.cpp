#include "ui/friends_list_text.h"

#include <string>

#include "wire/utf8.h"

namespace parvanta {
namespace {

// Where the first `count` characters of `text` end, or npos when it has no more.
std::size_t endOfCharacters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (at >= text.size()) return std::string_view::npos;
        at += nextCodePoint(text, at).bytes.size();
    }
    return at;
}

// The small letter of `c` in the alphabets with a case that names are
// written in: Latin (with the accented letters of Western and Central
// Europe and Turkish), Greek and Cyrillic. The scripts of the game's Indian
// languages have no case. Anything else is its own.
char32_t lowerLetter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;                    // À..Þ, not ×
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;                     // Ā..ķ in pairs
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;                     // Ĺ..ň
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;                     // Ŋ..ŷ
    if (c == 0x178) return 0xFF;                                                  // Ÿ
    if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;                     // Ź..ž
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;                  // Α..Ϋ
    if (c == 0x386) return 0x3AC;                                                 // Ά
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;                                // Έ Ή Ί
    if (c == 0x38C) return 0x3CC;                                                 // Ό
    if (c == 0x38E || c == 0x38F) return c + 0x3F;                                // Ύ Ώ
    if (c == 0x3C2) return 0x3C3;                                                 // final ς as σ
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                                // А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                                // Ѐ..Џ
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 0 && !(c >= 0x482 && c <= 0x489)) return c + 1;
    return c;
}

// The name's characters with their case folded; a byte that is not UTF-8
// stays a character of its own, so it can only match itself.
std::u32string folded(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint point = nextCodePoint(text, at);
        out.push_back(point.valid ? lowerLetter(point.value) : 0x110000 + static_cast<unsigned char>(text[at]));
        at += point.bytes.size();
    }
    return out;
}

}  // namespace

std::string shortFriendName(std::string_view name) {
    // Whole when it has at most kFriendNameLongest characters.
    if (endOfCharacters(name, kFriendNameLongest + 1) == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, endOfCharacters(name, kFriendNameShown))) + "...";
}

bool friendNameMatches(std::string_view name, std::string_view filter) {
    return folded(name).find(folded(filter)) != std::u32string::npos;
}

}  // namespace parvanta
