// The server's threads: one io_context each, run by that thread alone.
//
// A context shared by every thread makes each post between connections and
// rooms a wake-up of some sleeping thread through one scheduler; measured,
// that cost about half of the relay's CPU. With a context per thread, work
// posted within a thread stays there, and a post to another thread costs at
// most one interrupt of its poll. A connection or a room lives on one
// context for its whole life, so the work of each is serial without strands.
//
// Context 0 is the control context (accepting, signals, timers of the
// shutdown, the matchmaker); the workers, 1..threads, run connections and
// rooms, so a busy room never delays accepting.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <vector>

namespace parvanta::server {

namespace asio = boost::asio;
using Executor = asio::io_context::executor_type;

class IoPool {
public:
    explicit IoPool(int workers);
    // Every context lets go of its handlers before any is destroyed: a
    // connection moved to another worker keeps timers of the one it
    // started on, and a handler of one context may hold a connection with
    // a socket of another.
    ~IoPool();

    asio::io_context& control() { return *contexts_.front(); }
    int workers() const { return static_cast<int>(contexts_.size()) - 1; }
    asio::io_context& worker(int index) { return *contexts_.at(static_cast<std::size_t>(1 + index % workers())); }
    // The worker a new connection goes to: each in turn.
    asio::io_context& nextWorker() { return worker(static_cast<int>(next_++ % static_cast<unsigned>(workers()))); }

    // Runs every context on its own thread (the calling thread runs the
    // control context) until stop(); a handler that throws is logged and
    // its context goes on.
    void run();
    void stop();

private:
    using Guard = asio::executor_work_guard<Executor>;
    // An io_context whose handlers can be let go of before it is destroyed.
    class Context : public asio::io_context {
    public:
        explicit Context(int concurrencyHint) : asio::io_context(concurrencyHint) {}
        using asio::io_context::shutdown;
    };

    std::vector<std::unique_ptr<Context>> contexts_;
    std::vector<Guard> guards_;  // keep idle contexts running until stop()
    std::atomic<unsigned> next_{0};
};

}  // namespace parvanta::server
