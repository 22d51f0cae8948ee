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
// share of time spent running handlers tells WriteRounds how long to let
// its rounds be. It is measured between handlers as well as between
// rounds: a worker under more load than it can take never runs out of
// ready handlers, and measured only once they ran out, it would never be
// seen busy, keep its shortest rounds and fall further behind (at 90 000
// messages a second on one core, half of them undelivered).
class BusyMeter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kMeasureEvery = std::chrono::milliseconds(200);

    explicit BusyMeter(WriteRounds& rounds) : rounds_(rounds), since_(Clock::now()) {}

    void busyFrom(Clock::time_point now) { busySince_ = now; }
    // Counts the time since busyFrom() or the last look as busy.
    void look(Clock::time_point now) {
        busy_ += now - busySince_;
        busySince_ = now;
        if (now - since_ < kMeasureEvery) return;
        rounds_.adapt(std::chrono::duration<double>(busy_) / (now - since_));
        since_ = now;
        busy_ = {};
    }

private:
    WriteRounds& rounds_;
    Clock::time_point since_;
    Clock::time_point busySince_{};
    Clock::duration busy_{};
};

void runRounds(asio::io_context& context) {
    constexpr unsigned kLookAtTheClockEvery = 32;
    WriteRounds& rounds = WriteRounds::of(context);
    rounds.endedByLoop();
    BusyMeter meter(rounds);
    while (context.run_one() > 0) {
        meter.busyFrom(BusyMeter::Clock::now());
        for (unsigned ran = 1; context.poll_one() > 0; ++ran) {
            if (ran % kLookAtTheClockEvery != 0) continue;
            meter.look(BusyMeter::Clock::now());
            if (rounds.overdue()) rounds.endRound();
        }
        rounds.endRound();
        meter.look(BusyMeter::Clock::now());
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
        contexts_.push_back(std::make_unique<Context>(1));  // each run by one thread
        guards_.push_back(asio::make_work_guard(*contexts_.back()));
    }
}

IoPool::~IoPool() {
    guards_.clear();
    for (auto& context : contexts_) context->shutdown();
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
