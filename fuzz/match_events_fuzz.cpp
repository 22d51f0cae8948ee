// A running match on a headless device, fed what a hostile room could send:
// match messages of any code, payload and sender, players entering and
// arrivals told twice, with the match's own time passing in between. The
// messages come through the realtime interface, as from the service, and
// reach the match's handlers on the device's frames. Nothing may crash, and
// the match state stays one the rules can write and restore.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "rules/match_serial.h"
#include "support/match_fixture.h"
#include "unit/scripted_realtime.h"

namespace {

using parvanta::EventPayload;
using parvanta::fuzz::FuzzInput;

// The codes the match and the connection act on, and two nobody knows.
constexpr std::uint8_t kCodes[] = {50, 51, 52, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 190, 198, 0, 255};
const char* const kNames[] = {"Zed", "Me", "_BOT0", "Ann", ""};

EventPayload payload(FuzzInput& input) {
    switch (input.range(0, 3)) {
        case 0: return std::monostate{};
        case 1: return input.int32();
        case 2: return static_cast<std::int32_t>(input.range(-1, 4));  // a seat number, mostly
        default: return input.text();
    }
}

std::string nickName(FuzzInput& input) {
    const int pick = input.range(0, 5);
    return pick < 5 ? kNames[pick] : input.text();
}

parvanta::test::FixtureTable table(FuzzInput& input) {
    parvanta::test::FixtureTable setup;
    setup.computerSeats = input.flag() ? 2 : 1;
    setup.humans = {"Zed"};
    setup.firstSeat = input.range(0, 2);
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    parvanta::test::MatchFixture match(table(input));
    auto& service = dynamic_cast<parvanta::appdev::ScriptedRealtimeClient&>(*match.device().find<parvanta::RealtimeClient>());
    for (int step = 0; step < 200 && !input.empty(); ++step) {
        switch (input.range(0, 7)) {
            case 0: case 1: case 2: case 3: {
                const std::uint8_t code = input.flag() ? kCodes[input.range(0, sizeof kCodes - 1)] : input.byte();
                const EventPayload body = payload(input);
                service.receive(code, body, input.range(0, 4));
                break;
            }
            case 4: service.playerEnters(service.remotePlayer(input.range(0, 9), nickName(input))); break;
            case 5: service.repeatsArrival(service.remotePlayer(input.range(0, 9), nickName(input))); break;
            default: match.run(0.25 * input.range(0, 120)); break;
        }
        service.service();
        match.device().tick(1.0 / 60.0);
    }
    const std::string text = parvanta::matchStateText(match.gui().matchState());
    std::string why;
    if (!parvanta::restoreMatchState(text, &why)) {
        std::fprintf(stderr, "match_events_fuzz: the match state no longer restores (%s):\n%s\n", why.c_str(), text.c_str());
        std::abort();
    }
    return 0;
}
