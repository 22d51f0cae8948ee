#include "player/player_name.h"

#include "wire/utf8.h"

namespace parvanta {

std::string boundedPlayerName(std::string_view name) {
    if (name.size() <= kMaxPlayerNameBytes) return std::string(name);
    std::size_t end = 0;
    while (end < name.size()) {
        // A byte that is not UTF-8 counts as a character of its own.
        const std::size_t step = nextCodePoint(name, end).bytes.size();
        if (end + step > kMaxPlayerNameBytes) break;
        end += step;
    }
    return std::string(name.substr(0, end));
}

}  // namespace parvanta
