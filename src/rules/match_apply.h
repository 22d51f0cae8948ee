// The one way a match changes: apply(state, input) -> facts.
//
// An input that the state cannot take (a roll out of turn, a pawn that may
// not move, a number that is not the roll, a seat that is not playing) is
// refused: the state is left exactly as it was, no fact is added, and the
// reason is returned for the log. Every accepted input adds its facts in
// the order they became true.
#pragma once

#include <string>

#include "rules/match_input.h"
#include "rules/match_state.h"

namespace parvanta {

struct ApplyResult {
    bool applied = false;
    std::string refusal;  // why not, when not applied
    explicit operator bool() const { return applied; }
};

ApplyResult apply(MatchState& state, const MatchInput& input, MatchFacts& facts);

}  // namespace parvanta
