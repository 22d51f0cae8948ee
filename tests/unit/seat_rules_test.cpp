// The rules of a table that every device must agree on: the seat order,
// which seats a computer plays, the prizes and which modes lock the home.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/board_digest.h"
#include "rules/fnv1a.h"
#include "rules/game_modes.h"
#include "rules/match_state.h"
#include "rules/prizes.h"
#include "rules/seat_ids.h"

namespace parvanta {
namespace {

TEST(SeatIds, OrderPutsComputerSeatsFirstThenBytes) {
    struct Case {
        std::string a, b;
        bool less;
    };
    const Case cases[] = {
        {"_BOT0", "Ana", true},     // "_" below every other character
        {"Ana", "_BOT0", false},
        {"_BOT0", "_BOT1", true},
        {"A_x", "AA", true},        // also inside an id
        {"AA", "A_x", false},
        {"Ana", "Anab", true},      // a prefix first
        {"Ana", "Ana", false},
        {"Zed", "ana", true},       // plain byte order otherwise: upper before lower
        {"\xC3\xA9", "z", false},   // bytes unsigned: UTF-8 after ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(seatIdLess(c.a, c.b), c.less) << c.a << " < " << c.b;

    std::vector<std::string> ids{"Me", "Zed", "_BOT2", "Guest1", "_BOT0"};
    std::sort(ids.begin(), ids.end(), seatIdLess);
    EXPECT_EQ(ids, (std::vector<std::string>{"_BOT0", "_BOT2", "Guest1", "Me", "Zed"}));
}

TEST(SeatIds, ComputerSeatsAreNamedByTheirMark) {
    EXPECT_EQ(computerSeatId(0), "_BOT0");
    EXPECT_EQ(computerSeatId(2), "_BOT2");
    struct Case {
        const char* id;
        bool computer;
    };
    const Case cases[] = {{"_BOT0", true}, {"Ana_BOT", true}, {"_bot0", false}, {"BOT1", false}, {"", false}, {"Ana", false}};
    for (const Case& c : cases) EXPECT_EQ(isComputerSeatId(c.id), c.computer) << c.id;
}

TEST(Prizes, FromFeeAndSeats) {
    struct Case {
        int fee, seats;
        float first, second;
    };
    const Case cases[] = {
        {100, 2, 200, 0},     {100, 3, 200, 100},           {100, 4, 250, 150},
        {15000000, 4, 37500000, 22500000},                   {101, 4, 252.5f, 151.5f},  // fractions kept; payment cuts them
        {100, 1, 100, 0},     {100, 5, 100, 0},             {0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        const Prizes prizes = prizesFor(c.fee, c.seats);
        EXPECT_EQ(prizes.first, c.first) << c.fee << " x " << c.seats;
        EXPECT_EQ(prizes.second, c.second) << c.fee << " x " << c.seats;
    }
}

TEST(GameModes, MasterAndQuickLockTheHome) {
    for (const auto& [mode, locks] : {std::pair{MyGameMode::Classic, false}, {MyGameMode::Master, true}, {MyGameMode::Quick, true}}) {
        EXPECT_EQ(modeLocksHome(mode), locks) << modeName(mode);
        EXPECT_EQ(newMatchState(mode, 0, {"A", "B"}, {false, false}, 0, {}).homeLock, locks) << modeName(mode);
    }
}

// The digests travel between devices and stand in traces: their values
// are fixed.
TEST(Digests, KnownValues) {
    EXPECT_EQ(digestHex(Fnv1a{}.value()), "cbf29ce484222325");
    Fnv1a a;
    a.mix("a");
    EXPECT_EQ(digestHex(a.value()), "af63dc4c8601ec8c");
    BoardSnapshot board{{{"A", {-1, 3, 57, 57}, 1}, {"B_BOT1", {0, -1, -1, -1}, 2}}};
    EXPECT_EQ(canonicalBoardText(board), "A:-1,3,57,57@1|B_BOT1:0,-1,-1,-1@2");
    EXPECT_EQ(digestHex(boardDigest(board)), "a208f125924c7745");
    EXPECT_EQ(digestHex(0x1), "0000000000000001");
}

}  // namespace
}  // namespace parvanta
