/*
 * Builds and recognises the ids of computer seats, and compares ids at their first differing
 * character.
 */
#include "rules/seat_ids.h"

#include <algorithm>

namespace parvanta {

std::string computerSeatId(int slot) { return std::string(kComputerSeatMark) + std::to_string(slot); }

bool isComputerSeatId(std::string_view id) { return id.find(kComputerSeatMark) != std::string_view::npos; }

bool seatIdLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // "_BOT0" against "Zed" ends here as true, although '_' has the higher byte value.
        if (a[i] == '_') return true;
        if (b[i] == '_') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    // When one id begins the other, the shorter sorts first; equal ids give false.
    return a.size() < b.size();
}

}  // namespace parvanta
