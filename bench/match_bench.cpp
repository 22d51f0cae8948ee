// Whole offline matches, played as the simulator plays them (one device kept
// across matches, the local seat tapped by the autoplayer, frames stepped
// from event to event), and one computer seat's choice of move on a board in
// mid-match.
#include <benchmark/benchmark.h>

#include <climits>

#include "../tools/sim/sim_device.h"
#include "../tools/sim/stall_watch.h"
#include "match/match_journal.h"
#include "match/player_object.h"
#include "match/ludo_pawn_controller.h"

namespace parvanta::sim {
namespace {

constexpr int kFee = 300;
constexpr std::uint64_t kSeed = 42;

// Plays one match from the menu back to the menu. False when it had to be
// abandoned (every pawn blocked for good) or the device got stuck.
bool playOneMatch(SimDevice& sim, StallWatch& stall, MyGameMode mode, int seats, bool& stuck) {
    sim.ensureCoins(kFee);
    stall.reset();
    stuck = !sim.startMatch(mode, seats, kFee);
    if (stuck) return false;
    const bool ended = sim.stepUntil([&] { return sim.resultsShown(); }, [&] { return !stall.stalled(); });
    stuck = !(ended ? sim.pressFinishLeave() && sim.reachMenu() : sim.abandonMatch());
    return ended;
}

// Arguments: mode (0 Classic, 1 Master, 2 Quick), seats. Items are matches.
void BM_OfflineMatch(benchmark::State& state) {
    const auto mode = static_cast<MyGameMode>(state.range(0));
    const int seats = static_cast<int>(state.range(1));
    SimDevice sim(kSeed);
    StallWatch stall;
    MatchJournal& journal = sim.device().state<MatchJournal>();
    journal.addListener(&stall);
    if (!sim.reachMenu()) {
        state.SkipWithError("the game never reached the menu");
        journal.removeListener(&stall);
        return;
    }
    long long matches = 0, rolls = 0, abandoned = 0;
    double virtualSeconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const double before = sim.engine().now();
        const std::uint64_t framesBefore = sim.engine().frame();
        bool stuck = false;
        if (!playOneMatch(sim, stall, mode, seats, stuck)) ++abandoned;
        if (stuck) {
            state.SkipWithError("a match could not be started or left");
            break;
        }
        virtualSeconds += sim.engine().now() - before;
        frames += sim.engine().frame() - framesBefore;
        rolls += stall.rolls();
        ++matches;
    }
    journal.removeListener(&stall);
    state.SetItemsProcessed(matches);
    const double played = matches ? static_cast<double>(matches) : 1.0;
    state.counters["rolls/match"] = benchmark::Counter(static_cast<double>(rolls) / played);
    state.counters["virtual_s/match"] = benchmark::Counter(virtualSeconds / played);
    state.counters["abandoned"] = benchmark::Counter(static_cast<double>(abandoned));
    state.counters["frames/match"] = benchmark::Counter(static_cast<double>(frames) / played);
}
BENCHMARK(BM_OfflineMatch)
    ->ArgsProduct({{0, 1, 2}, {2, 4}})
    ->ArgNames({"mode", "seats"})
    ->Unit(benchmark::kMillisecond);

// Stops the match at the first real choice of a computer seat after a
// number of rolls, so that the board holds pawns spread around the circuit.
class ChoiceWaiter : public MatchListener {
public:
    ChoiceWaiter(SimDevice& sim, int afterRolls) : sim_(sim), afterRolls_(afterRolls) {}
    void matchEvent(const MatchEvent& event) override {
        if (event.kind == MatchEventKind::Roll) ++rolls_;
        if (event.kind == MatchEventKind::Movable && rolls_ >= afterRolls_ && event.pawns.size() >= 3) {
            const auto& seats = sim_.matchSeats();
            if (event.seat >= 0 && event.seat < static_cast<int>(seats.size()) && seats[static_cast<std::size_t>(event.seat)]->isBot) {
                reached_ = true;
                seat_ = event.seat;
            }
        }
    }
    bool reached() const { return reached_; }
    int seat() const { return seat_; }

private:
    SimDevice& sim_;
    int afterRolls_;
    int rolls_ = 0;
    bool reached_ = false;
    int seat_ = -1;
};

// One turn's move selection for a computer seat: every pawn asked whether it
// may move the roll and each movable one scored, the highest kept — what
// LudoGameController::highlightPawnsToMove does before it moves a pawn,
// without the move (the board stays as it is between iterations). The roll
// cycles through 1..6. Argument: mode. Items are selections.
void BM_MoveSelection(benchmark::State& state) {
    const auto mode = static_cast<MyGameMode>(state.range(0));
    SimDevice sim(kSeed);
    ChoiceWaiter waiter(sim, 150);
    MatchJournal& journal = sim.device().state<MatchJournal>();
    journal.addListener(&waiter);
    const bool ready = sim.reachMenu() && sim.startMatch(mode, 4, kFee) &&
                       sim.stepUntil([&] { return waiter.reached() || sim.resultsShown(); }) && waiter.reached();
    journal.removeListener(&waiter);
    if (!ready) {
        state.SkipWithError("no computer seat's choice came up in mid-match");
        return;
    }
    const PlayerObject& seat = *sim.matchSeats()[static_cast<std::size_t>(waiter.seat())];
    int steps = 0;
    long long movable = 0;
    for (auto _ : state) {
        steps = steps % 6 + 1;
        LudoPawnController* chosen = nullptr;
        int best = INT_MIN;
        for (LudoPawnController* pawn : seat.pawns) {
            if (!pawn->checkIfCanMove(steps)) continue;
            ++movable;
            const int score = pawn->getMoveScore(steps);
            if (score > best) best = score, chosen = pawn;
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["movable/selection"] =
        benchmark::Counter(static_cast<double>(movable) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}
BENCHMARK(BM_MoveSelection)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode");

}  // namespace
}  // namespace parvanta::sim
