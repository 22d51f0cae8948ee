#include "rules/match_state.h"

#include <algorithm>

#include "rules/match_rules.h"

namespace parvanta {

std::vector<int> seatQuarters(int seatCount) {
    // The seating walk of the device of seat 0: seat k in slot k, except
    // that two seats sit opposite each other.
    std::vector<int> quarters;
    for (int k = 0; k < seatCount; ++k) quarters.push_back(seatCount == 2 && k == 1 ? 2 : k % kSlots);
    return quarters;
}

MatchState newMatchState(MyGameMode mode, int fee, const std::vector<std::string>& ids,
                         const std::vector<bool>& computer, int firstSeat, ComputerScript script) {
    MatchState state;
    state.mode = mode;
    state.homeLock = modeLocksHome(mode);
    state.fee = fee;
    const std::vector<int> quarters = seatQuarters(static_cast<int>(std::min<std::size_t>(ids.size(), kMaxSeats)));
    // The board has four quarters and a square list room for 16 pawns.
    const std::size_t count = std::min<std::size_t>(ids.size(), kMaxSeats);
    for (std::size_t i = 0; i < count; ++i) {
        SeatState seat;
        seat.id = ids[i];
        seat.computer = i < computer.size() && computer[i];
        seat.quarter = quarters[i];
        state.seats.push_back(std::move(seat));
    }
    const int seats = static_cast<int>(state.seats.size());
    state.current = firstSeat >= 0 && firstSeat < seats ? firstSeat : 0;
    // A table of players alone plays no script: whatever lists a device
    // kept from an earlier room must not make its state differ.
    if (std::any_of(state.seats.begin(), state.seats.end(), [](const SeatState& seat) { return seat.computer; }))
        state.script = std::move(script);
    return state;
}

int playingSeats(const MatchState& state) {
    return static_cast<int>(std::count_if(state.seats.begin(), state.seats.end(),
                                          [](const SeatState& s) { return s.status == SeatStatus::Playing; }));
}

int pawnsNeeded(MyGameMode mode) { return mode == MyGameMode::Quick ? 1 : kPawnsPerSeat; }

void rebuildSquares(MatchState& state) {
    state.squares = {};
    struct Standing {
        std::uint32_t arrival;
        std::uint8_t ref;
        int square;
    };
    std::vector<Standing> standing;
    for (std::size_t s = 0; s < state.seats.size(); ++s)
        for (int p = 0; p < kPawnsPerSeat; ++p) {
            const PawnState& pawn = state.seats[s].pawns[static_cast<std::size_t>(p)];
            const int square = squareOf(state.seats[s], pawn.at);
            if (square >= 0)
                standing.push_back({pawn.arrival, static_cast<std::uint8_t>(s * kPawnsPerSeat + static_cast<std::size_t>(p)), square});
        }
    std::stable_sort(standing.begin(), standing.end(), [](const Standing& a, const Standing& b) { return a.arrival < b.arrival; });
    for (const Standing& s : standing) {
        SquareList& list = state.squares[static_cast<std::size_t>(s.square)];
        list.pawns[list.count++] = s.ref;
    }
    state.movable = state.phase == TurnPhase::Move ? movablePawns(state, state.roll) : 0;
}

}  // namespace parvanta
