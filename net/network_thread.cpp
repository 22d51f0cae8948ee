#include "network_thread.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <mutex>

#include "network_thread_core.h"

namespace parvanta {

namespace asio = boost::asio;

namespace {

// The timer itself lives on the network thread; start and stop only change
// what it calls, under a lock that a running tick also holds, so stop()
// returns with no tick running and none to come.
class ThreadKeepAliveTimer final : public KeepAliveTimer, public std::enable_shared_from_this<ThreadKeepAliveTimer> {
public:
    explicit ThreadKeepAliveTimer(std::shared_ptr<NetworkThreadCore> core) : core_(std::move(core)), timer_(core_->io) {}

    void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tick_ = std::move(tick);
        interval_ = interval;
        const std::uint64_t round = ++round_;
        asio::post(core_->io, [weak = weak_from_this(), round] {
            if (auto self = weak.lock()) self->arm(round);
        });
    }

    void stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        tick_ = nullptr;
        ++round_;
    }

private:
    void arm(std::uint64_t round) {
        std::chrono::milliseconds interval;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (round != round_) return;
            interval = interval_;
        }
        timer_.expires_after(interval);
        // A weak hold: a pending wait must not keep the timer (and through it
        // the io_context) alive after its client has let go.
        timer_.async_wait([weak = weak_from_this(), round](const boost::system::error_code& error) {
            const auto self = weak.lock();
            if (error || !self) return;
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                if (round != self->round_ || !self->tick_) return;
                self->tick_();
            }
            self->arm(round);
        });
    }

    std::shared_ptr<NetworkThreadCore> core_;
    asio::steady_timer timer_;  // network thread only
    std::mutex mutex_;
    std::function<void()> tick_;
    std::chrono::milliseconds interval_{1000};
    std::uint64_t round_ = 0;  // a new start or a stop ends the previous round
};

}  // namespace

NetworkThread::NetworkThread() : core_(std::make_shared<NetworkThreadCore>()) {
    core_->thread = std::thread([core = core_.get()] { core->io.run(); });
}

NetworkThread::~NetworkThread() {
    // Handlers still queued are dropped with their connections; a transport
    // that outlives us holds the io_context, never the thread.
    core_->work.reset();
    core_->io.stop();
    if (core_->thread.joinable()) core_->thread.join();
}

std::shared_ptr<KeepAliveTimer> NetworkThread::makeKeepAliveTimer() {
    return std::make_shared<ThreadKeepAliveTimer>(core_);
}

}  // namespace parvanta
