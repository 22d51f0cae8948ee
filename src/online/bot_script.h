// The computer-move script of a room: the dice values and thinking pauses
// that every device of the room replays for the computer seats, so that all
// of them play the same computer moves without sending any.
//
// Text form (room property "bt"): exactly 100 dice values 1..6 joined by ",",
// one ";", then exactly 100 pauses in seconds with "." as decimal separator
// joined by ","; no trailing separator. E.g. 3,6,1,...,4;2.138271,...,2.0771
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.h"

namespace parvanta {

struct BotScript {
    static constexpr int kMoves = 100;
    std::vector<int> diceValues;
    std::vector<float> delays;
};

// The turn times a script is made and read for (NextTable.playerTime is
// 20 s); a turn time outside counts as the nearest end.
inline constexpr float kShortestTurnTime = 0.1f;
inline constexpr float kLongestTurnTime = 600.0f;

// The turn time as the script is made and read for: clamped to the range.
float scriptTurnTime(float turnTime);

// Pauses lie in [max(turnTime / 10, 1.5), turnTime * 0.125]: with the 20 s
// turn, 2.0 to 2.5 s, so a computer seat never looks instant nor slow. The
// range is never empty and never longer than the turn: under 12 s every
// pause is 1.5 s, under 1.5 s the whole turn.
float botDelayLow(float turnTime);
float botDelayHigh(float turnTime);

std::string generateBotScript(RandomSource& random, float turnTime);

// The parsed script, or nothing (with the reason in `why`) when the text is
// not exactly the form above or a pause lies outside 0..turnTime (clamped to
// the range as above): a pause longer than a whole turn would stall every
// device on that seat.
std::optional<BotScript> parseBotScript(std::string_view text, float turnTime, std::string* why = nullptr);

}  // namespace parvanta
