#include "ui/friends_list_text.h"

#include <algorithm>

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

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string shortFriendName(std::string_view name) {
    // Whole when it has at most kFriendNameLongest characters.
    if (endOfCharacters(name, kFriendNameLongest + 1) == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, endOfCharacters(name, kFriendNameShown))) + "...";
}

bool friendNameMatches(std::string_view name, std::string_view filter) {
    const auto same = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    return std::search(name.begin(), name.end(), filter.begin(), filter.end(), same) != name.end();
}

}  // namespace parvanta
