// Walks UTF-8 text one code point at a time: the one reading of UTF-8 that
// the wire, the server's checks and the save file hold text to. A byte that
// does not start a well-formed sequence (overlong, surrogate, past U+10FFFF,
// cut short) comes back alone with `valid` false, so callers decide what to
// do with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace parvanta {

struct CodePoint {
    char32_t value = 0;
    std::string_view bytes;
    bool valid = false;
};

// `at` must lie inside `text`.
CodePoint nextCodePoint(std::string_view text, std::size_t at);

// Where the first byte that is not part of well-formed UTF-8 lies, or npos.
std::size_t firstInvalidUtf8(std::string_view text);

inline bool isValidUtf8(std::string_view text) { return firstInvalidUtf8(text) == std::string_view::npos; }

}  // namespace parvanta
