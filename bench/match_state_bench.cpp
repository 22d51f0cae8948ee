// The match state alone, no screen: a whole recorded four-seat match applied
// input by input from its start (what a device, a replay or a server-side
// check of moves does), and the digest devices compare after each turn.
#include <benchmark/benchmark.h>

#include "../tests/support/kernel_match.h"
#include "rules/match_serial.h"

namespace parvanta {
namespace {

// Arguments: mode (0 Classic, 1 Master, 2 Quick). Items are matches.
void BM_MatchStateReplay(benchmark::State& state) {
    const auto mode = static_cast<MyGameMode>(state.range(0));
    // A few different matches, so that one lucky board does not decide.
    std::vector<test::KernelMatch> matches;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) matches.push_back(test::playKernelMatch(mode, 4, 1, seed));
    MatchFacts facts;
    facts.reserve(64);
    long long inputs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const test::KernelMatch& match = matches[next++ % matches.size()];
        MatchState played = match.start;
        state.PauseTiming();
        rebuildSquares(played);
        state.ResumeTiming();
        for (const MatchInput& input : match.inputs) {
            apply(played, input, facts);
            facts.clear();
        }
        inputs += static_cast<long long>(match.inputs.size());
        benchmark::DoNotOptimize(played.placed);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["inputs/match"] = benchmark::Counter(static_cast<double>(inputs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MatchStateReplay)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMicrosecond);

void BM_MatchStateDigest(benchmark::State& state) {
    const test::KernelMatch match = test::playKernelMatch(MyGameMode::Master, 4, 1, 3, 400);
    MatchState played = match.start;
    rebuildSquares(played);
    MatchFacts facts;
    for (const MatchInput& input : match.inputs) apply(played, input, facts);
    for (auto _ : state) benchmark::DoNotOptimize(matchStateDigest(played));
}
BENCHMARK(BM_MatchStateDigest);

}  // namespace
}  // namespace parvanta
