// Runs under node from the WebAssembly build: the core links and the parts
// of the runtime the core leans on behave as they do natively.
#include <cstdio>
#include <stdexcept>
#include <string>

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

// The build turns exceptions on for WebAssembly (they abort by default in
// emscripten); a catch that never runs would turn every reported error of
// the core into a crash in the browser.
bool exceptionsAreCaught() {
    try {
        throw std::runtime_error("expected");
    } catch (const std::exception& e) {
        return std::string(e.what()) == "expected";
    }
    return false;
}

}  // namespace

int main() {
    check(exceptionsAreCaught(), "exceptions are caught");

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
#endif

    // Next: play one headless offline match here (four computer seats,
    // fixed seed, compressed time) and check that it reaches its results,
    // once the match controller and headless devices are in src/.

    if (failures == 0) std::printf("wasm smoke: ok\n");
    return failures == 0 ? 0 : 1;
}
