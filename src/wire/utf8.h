// Walks UTF-8 text one code point at a time. A byte that does not start a
// well-formed sequence (overlong, surrogate, past U+10FFFF, cut short) comes
// back alone with `valid` false, so callers decide what to do with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace parvanta {

struct CodePoint {
    char32_t value = 0;
    std::string_view bytes;
    bool valid = false;
};

CodePoint nextCodePoint(std::string_view text, std::size_t at);

}  // namespace parvanta
