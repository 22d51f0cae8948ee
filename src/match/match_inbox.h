// Match messages that arrive between the decision to start a match and the
// moment its screen has set the match up. Nothing in a room is kept for late
// listeners, so a device whose match scene loads a little later than the
// others' would lose the first roll of a fast one and play a different
// match. The connection object, which listens in every scene, keeps them
// here meanwhile; the match controller takes them, in order, once its match
// state exists. One per device (Device::state<MatchInbox>()).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/realtime.h"
#include "wire/match_codes.h"

namespace parvanta {

struct MatchInbox {
    static constexpr std::size_t kMaxKept = 512;
    bool open = false;
    std::vector<RealtimeEvent> kept;

    void openForMatch() {
        open = true;
        kept.clear();
    }
    // Takes the event when it belongs to the match and the inbox is open.
    bool keep(const RealtimeEvent& event) {
        if (!open || !isMatchCode(event.code)) return false;
        if (kept.size() < kMaxKept) kept.push_back(event);
        return true;
    }
    std::vector<RealtimeEvent> close() {
        open = false;
        std::vector<RealtimeEvent> taken;
        taken.swap(kept);
        return taken;
    }
    // Rolls, moves, turn ends, placings, the board's rotation, turn digests.
    static bool isMatchCode(std::uint8_t code) {
        return code == parvanta::code(EnumGame::DiceRoll) || code == parvanta::code(EnumGame::PawnMove) ||
               code == parvanta::code(EnumGame::PawnRemove) || code == parvanta::code(RoomEventCode::NextPlayerTurn) ||
               code == parvanta::code(RoomEventCode::FinishedGame) || code == parvanta::code(RoomEventCode::boardSet) || code == kTurnDigest;
    }
};

}  // namespace parvanta
