/*
 * Reads leading ints from ";"-separated text; whatever follows the wanted count is never parsed,
 * so "4;2;x" with two wanted gives 4, 2.
 */
#include "wire/match_codes.h"

#include "wire/number_text.h"

namespace parvanta {

std::optional<std::vector<int>> numberFields(const EventPayload& payload, std::size_t wanted) {
    const auto* text = std::get_if<std::string>(&payload);
    if (!text) return std::nullopt;
    std::vector<int> fields;
    std::string_view rest = *text;
    while (fields.size() < wanted) {
        const std::size_t cut = rest.find(';');
        const auto number = parseInt(rest.substr(0, cut));
        if (!number) return std::nullopt;
        fields.push_back(*number);
        // npos + 1 wraps to 0, so without this stop "4" with two wanted would give 4, 4.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (fields.size() < wanted) return std::nullopt;
    return fields;
}

}  // namespace parvanta
