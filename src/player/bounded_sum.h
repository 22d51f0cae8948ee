// Balances and statistics are 32-bit numbers in the player record (the
// reader refuses anything wider), so every change to one is held at the
// limits of that range instead of being stored as a number that reads back
// as 0 or wraps round to the other sign.
#pragma once

#include <string_view>

namespace parvanta {

// value + change, held within the 32-bit range; a sum that had to be held is
// logged, naming `what` (the record key).
int boundedSum(int value, long long change, std::string_view what);

}  // namespace parvanta
