/*
 * Multiplies the entry fee by factors chosen by seat count; four seats at fee 5 give 12.5 and 7.5.
 */
#include "rules/prizes.h"

namespace parvanta {

Prizes prizesFor(int fee, int seats) {
    const float f = static_cast<float>(fee);
    switch (seats) {
        case 2: return {2 * f, 0};
        case 3: return {2 * f, f};
        case 4: return {2.5f * f, 1.5f * f};
        default: return {f, 0};
    }
}

}  // namespace parvanta
