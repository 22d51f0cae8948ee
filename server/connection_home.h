// Where a connection lives: the worker thread that runs it now, which may
// change. A connection seated in a room moves to the worker of the room's
// strand, so the room reads and writes its members' sockets on its own
// thread and a relayed frame crosses no thread.
//
// Everything a connection runs goes through its home: what comes from its
// own worker runs there (at once, or posted), what comes from any other
// thread waits in the home's queue, in the order it came, and runs on
// whichever worker the connection is on when its turn comes. While the
// connection moves (between leave() and arrive()) nothing of it runs; what
// comes meanwhile waits, and runs on the new worker before anything else.
//
// ConnectionExecutor is the executor of the connection's WebSocket stream,
// its timers and its own posts, so Beast's operations, started on one worker,
// complete on the one the connection is on by then.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

#include "small_fifo.h"

namespace parvanta::server {

namespace asio = boost::asio;

// One piece of a connection's work, whatever its handler's type (Asio's
// handlers may be move-only).
class HomeTask {
public:
    HomeTask() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, HomeTask>>>
    explicit HomeTask(F&& f) : held_(std::make_unique<Held<std::decay_t<F>>>(std::forward<F>(f))) {}

    void operator()() {
        std::unique_ptr<Base> held = std::move(held_);
        held->run();
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void run() = 0;
    };
    template <class F>
    struct Held final : Base {
        explicit Held(F&& f) : work(std::move(f)) {}
        explicit Held(const F& f) : work(f) {}
        void run() override { work(); }
        F work;
    };
    std::unique_ptr<Base> held_;
};

class ConnectionHome : public std::enable_shared_from_this<ConnectionHome> {
public:
    explicit ConnectionHome(asio::io_context& worker) : first_(worker), worker_(&worker) {}

    // The worker the connection started on: where its timers are kept.
    asio::io_context& first() const { return first_; }
    // The worker it is on, null while it moves.
    asio::io_context* worker() const { return worker_.load(std::memory_order_acquire); }
    // The calling thread runs the connection now.
    bool here() const {
        asio::io_context* const worker = this->worker();
        return worker != nullptr && worker->get_executor().running_in_this_thread();
    }

    // From any thread: runs `task` where the connection is, after what came before.
    void push(HomeTask task);
    // On the connection's worker: from now on nothing of it runs until arrive().
    void leave();
    // On `worker`'s thread: the connection lives here now; what waited runs at once.
    void arrive(asio::io_context& worker);

private:
    class Drain;

    void drain();
    void abandon();

    asio::io_context& first_;
    std::atomic<asio::io_context*> worker_;  // set by the thread it names, or cleared by the one it named
    std::mutex mutex_;
    SmallFifo<HomeTask> waiting_;  // under mutex_
    bool drainPosted_ = false;     // under mutex_
};

class ConnectionExecutor {
public:
    ConnectionExecutor(std::shared_ptr<ConnectionHome> home, bool mayRunInline = false)
        : home_(std::move(home)), mayRunInline_(mayRunInline) {}

    template <class F>
    void execute(F&& f) const {
        if (home_->here()) {
            if (mayRunInline_) {
                std::decay_t<F> work(std::forward<F>(f));
                work();
                return;
            }
            // Posted on this worker with Asio's own recycled memory; if the
            // connection has moved on by the time it runs, it follows.
            asio::post(*home_->worker(), [home = home_, work = std::decay_t<F>(std::forward<F>(f))]() mutable {
                if (home->here()) work();
                else home->push(HomeTask(std::move(work)));
            });
            return;
        }
        home_->push(HomeTask(std::forward<F>(f)));
    }

    bool running_in_this_thread() const { return home_->here(); }

    asio::execution_context& query(asio::execution::context_t) const noexcept { return home_->first(); }
    asio::execution::blocking_t query(asio::execution::blocking_t) const noexcept {
        return mayRunInline_ ? asio::execution::blocking_t(asio::execution::blocking.possibly)
                             : asio::execution::blocking_t(asio::execution::blocking.never);
    }
    ConnectionExecutor require(asio::execution::blocking_t::never_t) const { return {home_, false}; }
    ConnectionExecutor require(asio::execution::blocking_t::possibly_t) const { return {home_, true}; }
    // Work is not counted: the pool keeps its workers running until it stops.
    // Each of these is answered with a copy, not with the executor itself:
    // Beast keeps what these return, and a reference would dangle.
    static constexpr asio::execution::outstanding_work_t query(asio::execution::outstanding_work_t) noexcept {
        return asio::execution::outstanding_work.untracked;
    }
    ConnectionExecutor require(asio::execution::outstanding_work_t::tracked_t) const { return *this; }
    ConnectionExecutor require(asio::execution::outstanding_work_t::untracked_t) const { return *this; }
    ConnectionExecutor require(asio::execution::relationship_t::fork_t) const { return *this; }
    ConnectionExecutor require(asio::execution::relationship_t::continuation_t) const { return *this; }
    template <class Allocator>
    ConnectionExecutor require(asio::execution::allocator_t<Allocator>) const {
        return *this;
    }

    friend bool operator==(const ConnectionExecutor& a, const ConnectionExecutor& b) noexcept {
        return a.home_ == b.home_ && a.mayRunInline_ == b.mayRunInline_;
    }
    friend bool operator!=(const ConnectionExecutor& a, const ConnectionExecutor& b) noexcept { return !(a == b); }

private:
    std::shared_ptr<ConnectionHome> home_;
    bool mayRunInline_ = false;
};

}  // namespace parvanta::server
