#include "player/player_name.h"

#include "player/nrbf_dictionary_format.h"

namespace parvanta {

std::string boundedPlayerName(std::string_view name) {
    if (name.size() <= kMaxPlayerNameBytes) return std::string(name);
    std::size_t end = 0;
    while (end < name.size()) {
        // A byte that is not UTF-8 counts as a character of its own.
        std::size_t step = nrbf::utf8SequenceLength(name, end);
        if (step == 0) step = 1;
        if (end + step > kMaxPlayerNameBytes) break;
        end += step;
    }
    return std::string(name.substr(0, end));
}

}  // namespace parvanta
