/*
 * Trims and cuts a typed name so that it fits the byte bound without splitting a character, and
 * finds the reason, if there is one, why it cannot be used.
 */
#include "player/player_name.h"

#include "wire/nick_rules.h"
#include "wire/utf8.h"

namespace parvanta {

std::string boundedPlayerName(std::string_view name) {
    if (name.size() <= kMaxPlayerNameBytes) return std::string(name);
    std::size_t end = 0;
    while (end < name.size()) {
        // A byte that is not UTF-8 counts as a character of its own.
        const std::size_t step = nextCodePoint(name, end).bytes.size();
        // A three-byte character that starts two bytes before the bound is left out whole.
        if (end + step > kMaxPlayerNameBytes) break;
        end += step;
    }
    return std::string(name.substr(0, end));
}

std::string typedPlayerName(std::string_view typed) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    // Trimming comes first, so leading blanks do not use up bytes of the bound.
    return boundedPlayerName(typed);
}

std::string playerNameProblem(std::string_view name) {
    if (name.empty()) return "Type a name first.";
    if (wire::looksLikeBotNick(name)) return "That name is kept for computer players.";
    if (wire::unsafeNameCharacter(name)) return "That name holds a character that cannot be shown.";
    return {};
}

}  // namespace parvanta
