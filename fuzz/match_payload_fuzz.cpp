// The parsers of what other devices send about a match, under hostile text:
// the number fields of DiceRoll, PawnMove and TurnDigest ("6;2"), the
// computer-move script of the room ("bt"), and the text of a saved match
// state. Each parses or refuses without a crash; what one accepts holds
// what its readers rely on, and the generator's own output always parses.
// The first input byte picks the parser.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "online/bot_script.h"
#include "platform/device.h"
#include "platform/random.h"
#include "wire/match_codes.h"
#include "rules/match_serial.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "match_payload_fuzz: %s: %s\n", what, text.c_str());
    std::abort();
}

// Turn lengths from a quarter second to a minute, in quarter seconds.
float turnTime(parvanta::fuzz::FuzzInput& input) { return 0.25f * static_cast<float>(input.range(1, 240)); }

void numberFieldsCheck(parvanta::fuzz::FuzzInput& input) {
    const std::size_t wanted = static_cast<std::size_t>(input.range(1, 4));
    const bool asNumber = input.flag();
    const parvanta::EventPayload payload =
        asNumber ? parvanta::EventPayload(input.int32()) : parvanta::EventPayload(input.rest());
    const auto fields = parvanta::numberFields(payload, wanted);
    if (!fields) return;
    if (asNumber) fail("a number payload gave text fields", "");
    if (fields->size() != wanted) fail("the wrong count of fields", std::get<std::string>(payload));
    std::string joined;
    for (int field : *fields) joined += std::to_string(field) + ";";
    if (parvanta::numberFields(parvanta::EventPayload(joined), wanted) != fields) fail("the fields do not read back", joined);
}

void botScriptCheck(parvanta::fuzz::FuzzInput& input) {
    const float turn = turnTime(input);
    const std::string text = input.rest();
    std::string why;
    const auto script = parvanta::parseBotScript(text, turn, &why);
    if (!script) {
        if (why.empty()) fail("a script was refused without a reason", text);
        return;
    }
    if (script->diceValues.size() != parvanta::BotScript::kMoves || script->delays.size() != parvanta::BotScript::kMoves)
        fail("a script of the wrong length was accepted", text);
    for (int dice : script->diceValues)
        if (dice < 1 || dice > 6) fail("a dice value outside 1..6 was accepted", text);
    for (float delay : script->delays)
        if (!std::isfinite(delay) || delay < 0 || delay > turn) fail("a pause outside the turn was accepted", text);
}

void generatedScriptParses(parvanta::fuzz::FuzzInput& input) {
    const float turn = turnTime(input);
    parvanta::RandomSource random(static_cast<std::uint32_t>(input.int32()));
    const std::string text = parvanta::generateBotScript(random, turn);
    std::string why;
    if (!parvanta::parseBotScript(text, turn, &why))
        fail(("a generated script for a turn of " + std::to_string(turn) + " s does not parse: " + why).c_str(), text);
}

void matchStateCheck(parvanta::fuzz::FuzzInput& input) {
    const std::string text = input.rest();
    std::string why;
    const auto state = parvanta::restoreMatchState(text, &why);
    if (!state) {
        if (why.empty()) fail("a match state was refused without a reason", text);
        return;
    }
    const std::string written = parvanta::matchStateText(*state);
    const auto again = parvanta::restoreMatchState(written, &why);
    if (!again) fail(("an accepted state does not restore from its own text: " + why).c_str(), written);
    if (parvanta::matchStateText(*again) != written) fail("a restored state writes another text", written);
    if (parvanta::matchStateDigest(*again) != parvanta::matchStateDigest(*state)) fail("a restored state has another digest", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static parvanta::Device device;  // log lines go to its bounded log
    parvanta::Device::Scope scope(device);
    device.log().clear();
    parvanta::fuzz::FuzzInput input(data, size);
    switch (input.byte() % 4) {
        case 0: numberFieldsCheck(input); break;
        case 1: botScriptCheck(input); break;
        case 2: generatedScriptParses(input); break;
        default: matchStateCheck(input); break;
    }
    return 0;
}
