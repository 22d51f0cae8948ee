/*
 * Turns a 64-bit digest into zero-padded hex text: 255 gives 00000000000000ff.
 */
#include "rules/fnv1a.h"

#include <cstdio>

namespace parvanta {

std::string digestHex(std::uint64_t digest) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace parvanta
