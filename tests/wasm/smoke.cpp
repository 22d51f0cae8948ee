// Runs under node from the WebAssembly build: the core links and the parts
// of the runtime the core leans on behave as they do natively.
#include <cstdio>

#if __has_include("platform/random.h")
#include "platform/random.h"
#define PARVANTA_SMOKE_HAS_RANDOM 1
#endif

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("wasm smoke: FAILED %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {

#ifdef PARVANTA_SMOKE_HAS_RANDOM
    // A replay recorded natively must reproduce in the browser: one seed,
    // one sequence.
    parvanta::RandomSource a(42), b(42);
    bool same = true;
    for (int i = 0; i < 100; ++i) same = same && a.nextU64() == b.nextU64();
    check(same, "a seed gives one sequence");
    bool inRange = true;
    for (int i = 0; i < 1000; ++i) {
        const int face = a.range(1, 7);
        inRange = inRange && face >= 1 && face <= 6;
    }
    check(inRange, "dice faces stay in 1..6");
    // The WebAssembly build runs without caught exceptions (a throw aborts):
    // the system's entropy, whose failure is the one thing the core would
    // catch, must come without one, and differ from call to call.
    check(parvanta::systemEntropySeed() != parvanta::systemEntropySeed(), "system entropy without exceptions");
#endif

    // Next: play one headless offline match here (four computer seats,
    // fixed seed, compressed time) and check that it reaches its results,
    // once the match controller and headless devices are in src/.

    if (failures == 0) std::printf("wasm smoke: ok\n");
    return failures == 0 ? 0 : 1;
}
