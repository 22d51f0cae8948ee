#include "io_pool.h"

#include <chrono>
#include <exception>
#include <thread>

#include "log.h"
#include "write_rounds.h"

namespace parvanta::server {

namespace {

// A worker's loop: a round runs every handler that is ready, then the
// frames it queued go out (WriteRounds); only then does it wait again. The
// share of time spent in rounds tells WriteRounds whether it is saturated:
// it turns saturated when busy nearly all the time, and stays so until busy
// less than half of it, since its long rounds alone cost it about half the
// time the short ones took (it would otherwise switch back and forth).
void runRounds(asio::io_context& context) {
    using Clock = std::chrono::steady_clock;
    constexpr unsigned kLookAtTheClockEvery = 32;
    constexpr auto kMeasureEvery = std::chrono::milliseconds(200);
    constexpr double kSaturatedFrom = 0.85;
    constexpr double kSaturatedUntil = 0.4;
    WriteRounds& rounds = WriteRounds::of(context);
    rounds.endedByLoop();
    Clock::time_point measuredSince = Clock::now();
    Clock::duration busy{};
    while (context.run_one() > 0) {
        const Clock::time_point start = Clock::now();
        for (unsigned ran = 1; context.poll_one() > 0; ++ran)
            if (ran % kLookAtTheClockEvery == 0 && rounds.overdue()) rounds.endRound();
        rounds.endRound();
        const Clock::time_point end = Clock::now();
        busy += end - start;
        if (end - measuredSince >= kMeasureEvery) {
            const double share = std::chrono::duration<double>(busy) / (end - measuredSince);
            rounds.setSaturated(share >= (rounds.saturated() ? kSaturatedUntil : kSaturatedFrom));
            measuredSince = end;
            busy = {};
        }
    }
}

void runLogged(asio::io_context& context, bool inRounds) {
    for (;;) {
        try {
            if (inRounds) runRounds(context);
            else context.run();
            return;
        } catch (const std::exception& e) {
            // One bad connection must not take every room down with it.
            LogLine(LogLevel::Error, "handler_failed").kv("error", e.what());
        }
    }
}

}  // namespace

IoPool::IoPool(int workers) {
    for (int i = 0; i <= workers; ++i) {
        contexts_.push_back(std::make_unique<asio::io_context>(1));  // each run by one thread
        guards_.push_back(asio::make_work_guard(*contexts_.back()));
    }
}

void IoPool::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < contexts_.size(); ++i)
        threads.emplace_back([context = contexts_[i].get()] { runLogged(*context, true); });
    runLogged(control(), false);
    for (std::thread& thread : threads) thread.join();
}

void IoPool::stop() {
    for (Guard& guard : guards_) guard.reset();
    for (auto& context : contexts_) context->stop();
}

}  // namespace parvanta::server
