// The shared course of one load run, whichever relay carries it: clients
// report when they are in their room, the measuring window opens once every
// client is (so that connecting and joining never count), and everything
// stops a moment after it closes so that late deliveries still arrive.
// All clients run on one io_context thread: nothing here needs a lock.
#pragma once

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "load_figures.h"
#include "load_options.h"

namespace parvanta::load {

class LoadRun {
public:
    LoadRun(boost::asio::io_context& io, const LoadOptions& options)
        : io_(io), options_(options), timer_(io) {}

    const LoadOptions& options() const { return options_; }
    LoadFigures& figures() { return figures_; }
    int expectedClients() const { return options_.rooms * options_.clientsPerRoom; }

    // Gives up when the rooms have not filled in time.
    void begin() {
        timer_.expires_after(std::chrono::milliseconds(static_cast<long long>(options_.setupSeconds * 1000)));
        timer_.async_wait([this](const boost::system::error_code& error) {
            if (error || started_) return;
            figures_.failed("only " + std::to_string(ready_) + " of " + std::to_string(expectedClients()) +
                            " clients were in their rooms after " + std::to_string(options_.setupSeconds) + " s");
            stop();
        });
    }

    void clientReady() {
        if (++ready_ < expectedClients() || started_) return;
        started_ = true;
        rssBefore_ = rssAtStart_;
        const std::int64_t begin = nowMicros() + 200000;  // let every client's first tick find it open
        const auto length = static_cast<std::int64_t>(options_.seconds * 1e6);
        figures_.window(begin, begin + length);
        timer_.cancel();
        timer_.expires_after(std::chrono::microseconds(begin + length - nowMicros()));
        timer_.async_wait([this](const boost::system::error_code& error) {
            if (error) return;
            rssAfter_ = processRssKb(options_.serverPid);
            // Deliveries of the last messages are still on their way.
            timer_.expires_after(std::chrono::seconds(1));
            timer_.async_wait([this](const boost::system::error_code&) { stop(); });
        });
    }
    void clientFailed(const std::string& why) { figures_.failed(why); }

    // Clients raise only while this holds.
    bool raising() const { return started_ && !stopped_; }
    bool stopped() const { return stopped_; }

    void noteRssAtStart() { rssAtStart_ = processRssKb(options_.serverPid); }
    long rssBefore() const { return rssAtStart_; }
    long rssAfter() const { return rssAfter_; }
    bool started() const { return started_; }

private:
    void stop() {
        stopped_ = true;
        io_.stop();
    }

    boost::asio::io_context& io_;
    const LoadOptions& options_;
    boost::asio::steady_timer timer_;
    LoadFigures figures_;
    int ready_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    long rssAtStart_ = -1, rssBefore_ = -1, rssAfter_ = -1;
};

// How long a client waits before its next raise: a random first phase
// spreads the clients over the period, then one period each.
template <class Random>
std::chrono::microseconds nextRaiseDelay(const LoadOptions& options, bool first, Random& random) {
    const double period = 1.0 / options.ratePerClient;
    const double delay = first ? std::uniform_real_distribution<double>(0, period)(random) : period;
    return std::chrono::microseconds(static_cast<long long>(delay * 1e6));
}

// One client per seat of every room, all connecting at once.
template <class Client>
void startClients(boost::asio::io_context& io, LoadRun& run) {
    boost::asio::ip::tcp::resolver resolver(io);
    const auto endpoints = resolver.resolve(run.options().host, run.options().port);
    for (int room = 0; room < run.options().rooms; ++room)
        for (int seat = 0; seat < run.options().clientsPerRoom; ++seat)
            std::make_shared<Client>(io, run, room, seat, endpoints)->start();
}

// Each relay's clients, in a translation unit of its own.
void startParvantaClients(boost::asio::io_context& io, LoadRun& run);
void startNatsClients(boost::asio::io_context& io, LoadRun& run);

}  // namespace parvanta::load
