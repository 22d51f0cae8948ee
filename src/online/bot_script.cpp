/*
 * Writes the computer seats' script as text and reads it back under strict checks. Reading splits
 * the text at the semicolon, then checks the dice half and the pause half in turn, stopping at the
 * first fault. Writer and reader clamp the turn time the same way, so both must be given the same
 * turn time for the pauses to be sure to fit.
 */
#include "online/bot_script.h"

#include <algorithm>
#include <cmath>

#include "wire/number_text.h"

namespace parvanta {
namespace {

// Empty pieces are kept: "1,,2" gives three and an empty text gives one, so a stray or trailing
// separator shows up in the count. The views point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

// Returns false so that a check can record its reason and fail in one statement; `why` may be
// null.
bool refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

bool parseDice(std::string_view list, std::vector<int>& out, std::string* why) {
    const auto pieces = split(list, ',');
    if (pieces.size() != BotScript::kMoves)
        return refuse(why, std::to_string(pieces.size()) + " dice values instead of 100");
    for (std::string_view piece : pieces) {
        const auto value = parseInt(piece);
        if (!value || *value < 1 || *value > 6) return refuse(why, "dice value \"" + std::string(piece) + "\" is not 1..6");
        out.push_back(*value);
    }
    return true;
}

bool parseDelays(std::string_view list, float turnTime, std::vector<float>& out, std::string* why) {
    const auto pieces = split(list, ',');
    if (pieces.size() != BotScript::kMoves)
        return refuse(why, std::to_string(pieces.size()) + " pauses instead of 100");
    for (std::string_view piece : pieces) {
        const auto value = parseDecimal(piece);
        // Checked as the match will hold it, a float.
        const float pause = value ? static_cast<float>(*value) : -1.0f;
        // The finite test is needed for NaN, which would pass both range comparisons.
        if (!value || !std::isfinite(pause) || pause < 0 || pause > turnTime)
            return refuse(why, "pause \"" + std::string(piece) + "\" is not a number of seconds within a turn");
        out.push_back(pause);
    }
    return true;
}

}  // namespace

float scriptTurnTime(float turnTime) {
    if (!(turnTime >= kShortestTurnTime)) return kShortestTurnTime;  // NaN too
    return std::min(turnTime, kLongestTurnTime);
}

// Under 12 s the eighth of the turn falls below the 1.5 s floor and the
// floor wins; under 1.5 s the turn itself is the limit.
float botDelayLow(float turnTime) {
    const float turn = scriptTurnTime(turnTime);
    // A 20 s turn gives 2.0; 10 s gives 1.0, raised to 1.5; 1 s gives 1.5, cut back to 1.
    return std::min(std::max(turn / 10.0f, 1.5f), turn);
}
float botDelayHigh(float turnTime) {
    const float turn = scriptTurnTime(turnTime);
    // 20 s gives 2.5, while 10 s gives 1.25, raised to the low end of 1.5. The low end never
    // exceeds the turn, as std::clamp requires of its bounds.
    return std::clamp(turn * 0.125f, botDelayLow(turn), turn);
}

std::string generateBotScript(RandomSource& random, float turnTime) {
    std::string text;
    for (int i = 0; i < BotScript::kMoves; ++i) {
        if (i) text += ',';
        text += std::to_string(random.range(1, 7));
    }
    text += ';';
    const float low = botDelayLow(turnTime);
    const float high = botDelayHigh(turnTime);
    for (int i = 0; i < BotScript::kMoves; ++i) {
        if (i) text += ',';
        // Rounded down: rounded to the nearest microsecond, a pause at the
        // top of the range could read back a hair longer than the turn.
        const double pause = random.rangeInclusive(low, high);
        // For example 2.1382719 is written as 2.138271. This may fall just under the low end,
        // which the reader accepts since it only requires 0 up to the turn.
        text += formatDecimal(std::floor(pause * 1e6) / 1e6, 6);
    }
    return text;
}

std::optional<BotScript> parseBotScript(std::string_view text, float turnTime, std::string* why) {
    const auto parts = split(text, ';');
    if (parts.size() != 2) {
        refuse(why, std::to_string(parts.size()) + " parts instead of two separated by \";\"");
        return std::nullopt;
    }
    BotScript script;
    script.diceValues.reserve(BotScript::kMoves);
    script.delays.reserve(BotScript::kMoves);
    // The dice are checked first, so `why` names their fault when both halves are bad. A
    // half-filled script is dropped.
    if (!parseDice(parts[0], script.diceValues, why) ||
        !parseDelays(parts[1], scriptTurnTime(turnTime), script.delays, why))
        return std::nullopt;
    return script;
}

}  // namespace parvanta
