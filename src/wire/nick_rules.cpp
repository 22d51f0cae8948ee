#include "wire/nick_rules.h"

#include <cstdio>

#include "wire/utf8.h"

namespace parvanta::wire {

namespace {

bool between(char32_t cp, char32_t first, char32_t last) { return cp >= first && cp <= last; }

// Characters that take no room on screen: a reader never sees them.
bool invisible(char32_t cp) {
    return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x180E || cp == 0xFEFF ||
           between(cp, 0x200B, 0x200F) || between(cp, 0x202A, 0x202E) || between(cp, 0x2060, 0x2064) ||
           between(cp, 0x2066, 0x2069) || between(cp, 0xFE00, 0xFE0F) || between(cp, 0xE0000, 0xE007F);
}

// Marks drawn onto the letter before them ("B" with a dot above still reads as B).
bool combiningMark(char32_t cp) {
    return between(cp, 0x0300, 0x036F) || between(cp, 0x1AB0, 0x1AFF) || between(cp, 0x1DC0, 0x1DFF) ||
           between(cp, 0x20D0, 0x20FF) || between(cp, 0xFE20, 0xFE2F);
}

struct LookAlike {
    char32_t from;
    char to;
};
// Letters of other scripts drawn like the Latin letters of "_BOT", and lines
// drawn like the low line.
constexpr LookAlike kLookAlikes[] = {
    {0x0392, 'B'}, {0x0412, 'B'}, {0x0432, 'B'}, {0x0299, 'B'}, {0x0181, 'B'}, {0x1D2E, 'B'},
    {0x039F, 'O'}, {0x03BF, 'O'}, {0x041E, 'O'}, {0x043E, 'O'}, {0x0555, 'O'}, {0x1D0F, 'O'},
    {0x03A4, 'T'}, {0x03C4, 'T'}, {0x0422, 'T'}, {0x0442, 'T'}, {0x1D1B, 'T'},
    {0x2017, '_'}, {0x02CD, '_'}, {0xFE4D, '_'}, {0xFE4E, '_'}, {0xFE4F, '_'}, {0xFE33, '_'}, {0xFE34, '_'},
};

}  // namespace

std::string foldLookAlikes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const CodePoint c = nextCodePoint(utf8, at);
        at += c.bytes.size();
        if (!c.valid) {
            out += c.bytes;
            continue;
        }
        char32_t cp = c.value;
        if (invisible(cp) || combiningMark(cp)) continue;
        if (between(cp, 0xFF01, 0xFF5E)) cp -= 0xFEE0;  // fullwidth forms of printable ASCII
        for (const LookAlike& alike : kLookAlikes)
            if (alike.from == cp) cp = static_cast<unsigned char>(alike.to);
        if (between(cp, 'a', 'z')) cp -= 'a' - 'A';
        // Every folding lands in ASCII; anything else keeps its own bytes.
        if (cp < 0x80) out += static_cast<char>(cp);
        else out += c.bytes;
    }
    return out;
}

bool looksLikeBotNick(std::string_view nick) { return foldLookAlikes(nick).find("_BOT") != std::string::npos; }

std::optional<std::string> unsafeNameCharacter(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const CodePoint c = nextCodePoint(utf8, at);
        at += c.bytes.size();
        char hex[16];
        if (!c.valid) {
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(c.value));
            return "the byte " + std::string(hex) + " is not UTF-8";
        }
        const char32_t cp = c.value;
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
        if (cp < 0x20 || between(cp, 0x7F, 0x9F)) return "the control character " + std::string(hex) + " is not allowed";
        if (between(cp, 0x202A, 0x202E) || between(cp, 0x2066, 0x2069))
            return "the direction control " + std::string(hex) + " is not allowed";
    }
    return std::nullopt;
}

std::optional<std::string> nickProblem(std::string_view nick) {
    if (const auto unsafe = unsafeNameCharacter(nick)) return "nick name refused: " + *unsafe;
    // Match messages end with the sender's nick after a ";" (a chat phrase
    // may hold ";" itself): a nick with one would be read as part phrase.
    if (nick.find(';') != std::string_view::npos) return "nick name refused: \";\" separates the fields of match messages";
    // A seat named like a computer seat would let a person pass for one.
    if (looksLikeBotNick(nick)) return "nick name \"" + std::string(nick) + "\" is reserved for computer players";
    return std::nullopt;
}

}  // namespace parvanta::wire
