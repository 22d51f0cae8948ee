#include "connection_home.h"

#include <vector>

namespace parvanta::server {

// The handler that runs a home's queue on its worker. One that is dropped
// unrun (its worker is going away) lets go of the queue, whose tasks hold
// the connection: kept, they would keep each other for ever.
class ConnectionHome::Drain {
public:
    explicit Drain(std::shared_ptr<ConnectionHome> home) : home_(std::move(home)) {}
    Drain(Drain&& other) noexcept : home_(std::move(other.home_)) {}
    Drain& operator=(Drain&&) = delete;
    ~Drain() {
        if (home_) home_->abandon();
    }
    void operator()() { std::exchange(home_, nullptr)->drain(); }

private:
    std::shared_ptr<ConnectionHome> home_;
};

void ConnectionHome::push(HomeTask task) {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(task));
    asio::io_context* const worker = worker_.load(std::memory_order_relaxed);
    if (drainPosted_ || worker == nullptr) return;  // a drain is coming, or arrive() runs the queue
    drainPosted_ = true;
    asio::post(*worker, Drain(shared_from_this()));
}

// Runs what was queued when it started, one task at a time: what comes
// meanwhile waits for the next drain, so a connection flooded by others
// never holds its worker. A task that moves the connection stops the drain;
// the rest runs on the new worker.
void ConnectionHome::drain() {
    std::size_t left = 0;
    {
        const std::lock_guard lock(mutex_);
        if (!here()) return;  // posted before the connection moved: arrive() ran the queue
        drainPosted_ = false;
        left = waiting_.size();
    }
    for (; left > 0; --left) {
        HomeTask task;
        {
            const std::lock_guard lock(mutex_);
            if (!here() || waiting_.empty()) return;
            task = std::move(waiting_.front());
            waiting_.pop_front();
        }
        task();
    }
}

void ConnectionHome::leave() {
    const std::lock_guard lock(mutex_);
    worker_.store(nullptr, std::memory_order_release);
    drainPosted_ = false;  // a drain still posted to the old worker finds the connection gone
}

void ConnectionHome::arrive(asio::io_context& worker) {
    {
        const std::lock_guard lock(mutex_);
        worker_.store(&worker, std::memory_order_release);
        drainPosted_ = true;  // pushes from here on wait for this drain
    }
    drain();
}

void ConnectionHome::abandon() {
    std::vector<HomeTask> dropped;
    {
        const std::lock_guard lock(mutex_);
        drainPosted_ = false;
        while (!waiting_.empty()) {
            dropped.push_back(std::move(waiting_.front()));
            waiting_.pop_front();
        }
    }
    // The tasks go here, outside the lock: one may hold the last of the connection.
}

}  // namespace parvanta::server
