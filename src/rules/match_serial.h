// The one serialization of a MatchState. One field list (match_serial.cpp)
// drives three sinks: canonical text (the save of a running match, dumps
// for diagnosis), a 64-bit digest (the desync check between devices and the
// board digest), and the reader that restores a saved state. The three
// cannot disagree about what a state holds.
//
// Text form: a first line "parvanta-match 1", then one line per record
// ("match", one "seat" per seat, "script"), each a space-separated list of
// key=value; strings are written as length:bytes so any nick name fits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/fnv1a.h"
#include "rules/match_state.h"

namespace parvanta {

std::string matchStateText(const MatchState& state);

// FNV-1a 64 over the same fields, without building the text; digestHex
// (rules/fnv1a.h) writes it as it is sent.
std::uint64_t matchStateDigest(const MatchState& state);

// The state a text holds, or nothing (with the reason) when it is not one
// this build writes: malformed, out of bounds, or inconsistent (two pawns
// of a joint that do not point at each other, a pawn off its path).
std::optional<MatchState> restoreMatchState(const std::string& text, std::string* why = nullptr);

}  // namespace parvanta
