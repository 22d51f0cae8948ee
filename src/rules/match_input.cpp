/*
 * Names inputs for the log and unpacks pawn masks; describeInput builds its text on inputKindName
 * and adds just the fields that the input's kind uses.
 */
#include "rules/match_input.h"

namespace parvanta {

// Bits are read from low to high, so pawns come out in ascending order: mask 5 (binary 101) gives
// 0 and 2, and mask 0 gives an empty list.
std::vector<int> pawnsOf(std::uint8_t mask) {
    std::vector<int> pawns;
    for (int p = 0; p < 8; ++p)
        if (mask & (1u << p)) pawns.push_back(p);
    return pawns;
}

const char* inputKindName(InputKind kind) {
    switch (kind) {
        case InputKind::Begin: return "begin";
        case InputKind::Roll: return "roll";
        case InputKind::ComputerRoll: return "computer roll";
        case InputKind::Move: return "move";
        case InputKind::ComputerMove: return "computer move";
        case InputKind::EndTurn: return "turn end";
        case InputKind::Timeout: return "timeout";
        case InputKind::Leave: return "leave";
        case InputKind::Finish: return "finish";
    }
    // Reached when kind holds a value outside the enumerators.
    return "unknown";
}

std::string describeInput(const MatchInput& input) {
    std::string text = inputKindName(input.kind);
    text += " seat " + std::to_string(input.seat);
    if (input.kind == InputKind::Move) text += " pawn " + std::to_string(input.pawn);
    if (input.kind == InputKind::Move || input.kind == InputKind::Roll) text += " value " + std::to_string(input.value);
    return text;
}

}  // namespace parvanta
