#include "io_pool.h"

#include <exception>
#include <thread>

#include "log.h"
#include "write_rounds.h"

namespace parvanta::server {

namespace {

// A worker's loop: a round runs every handler that is ready, then the
// frames it queued go out (WriteRounds); only then does it wait again.
void runRounds(asio::io_context& context) {
    WriteRounds& rounds = WriteRounds::of(context);
    rounds.endedByLoop();
    constexpr unsigned kLookAtTheClockEvery = 32;
    while (context.run_one() > 0) {
        for (unsigned ran = 1; context.poll_one() > 0; ++ran)
            if (ran % kLookAtTheClockEvery == 0 && rounds.overdue()) rounds.endRound();
        rounds.endRound();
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
