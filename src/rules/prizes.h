// The prizes of a table: what the first and the second place win, from the
// entry fee and the seats the match began with. Whole coins are paid
// (the fractions are cut); the results window shows the same figures.
#pragma once

namespace parvanta {

struct Prizes {
    float first = 0;
    float second = 0;  // 0: the second place wins nothing
};

Prizes prizesFor(int fee, int seats);

}  // namespace parvanta
