/*
 * Decodes UTF-8 strictly: nextCodePoint reads the one sequence at a position, and firstInvalidUtf8
 * steps through a text by the length of each sequence until one is refused.
 */
#include "wire/utf8.h"

namespace parvanta {

CodePoint nextCodePoint(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    CodePoint invalid{lead, text.substr(at, 1), false};
    if (lead < 0x80) return {lead, text.substr(at, 1), true};
    int length = 0;
    char32_t cp = 0;
    // The smallest value that needs this length: C0 AF decodes to 0x2F, below 0x80, so it is
    // refused as overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07, least = 0x10000;
    else return invalid;
    // Comes before the loop because byte() reads without a bounds check.
    if (at + length > text.size()) return invalid;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return invalid;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
    return {cp, text.substr(at, length), true};
}

std::size_t firstInvalidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = nextCodePoint(text, at);
        if (!c.valid) return at;
        at += c.bytes.size();
    }
    return std::string_view::npos;
}

}  // namespace parvanta
