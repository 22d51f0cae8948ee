// One load process's share of a run, and the course it follows with the
// process that started it (see load_processes.h), one line a message over
// a pair of pipes:
//   child -> parent  "ready"             every client of this share is in place
//                                        (or, idle, in place or failed)
//   child -> parent  "gave-up"           a client failed before its room filled
//   parent -> child  "go BEGIN END"      raise; count what is sent in [BEGIN, END)
//   parent -> child  "stop"              stop and answer with the figures
//   child -> parent  "result FIGURES"    LoadFigures::encode()
// BEGIN and END are CLOCK_MONOTONIC microseconds, the same clock on which
// the payloads carry their send times. Clients connect a few hundred at a
// time so that the server's accept backlog never overflows. All clients of
// one process run on one io_context thread: nothing here needs a lock.
#pragma once

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/streambuf.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "load_figures.h"
#include "load_options.h"

namespace parvanta::load {

class LoadRun {
public:
    // This process's clients are firstClient .. firstClient + clientCount - 1
    // of the whole run.
    LoadRun(boost::asio::io_context& io, const LoadOptions& options, int firstClient, int clientCount, int fromParent,
            int toParent);

    const LoadOptions& options() const { return options_; }
    LoadFigures& figures() { return figures_; }
    const boost::asio::ip::tcp::endpoint& target() const { return target_; }
    int roomOf(int client) const { return options_.idle() ? client : client / options_.clientsPerRoom; }
    int seatOf(int client) const { return options_.idle() ? 0 : client % options_.clientsPerRoom; }

    // Starts the clients through launch(client index) and listens to the
    // parent until it says stop; then io_context::run returns.
    void start(std::function<void(int)> launch);
    // After io_context::run: hands the figures to the parent.
    void report();

    // A client calls settled() once, when its hello is answered or it has
    // failed before that: the next client may connect.
    void settled();
    void clientReady();
    void clientFailed(const std::string& why);

    // Clients raise only while this holds.
    bool raising() const { return raising_ && !stopped_; }
    bool stopped() const { return stopped_; }

private:
    void launchMore();
    void checkReady();
    void listen();
    void onParentLine(const std::string& line);
    void tellParent(const std::string& line);

    boost::asio::io_context& io_;
    const LoadOptions& options_;
    boost::asio::ip::tcp::endpoint target_;
    boost::asio::posix::stream_descriptor fromParent_;
    int toParent_;
    boost::asio::streambuf parentInput_;
    LoadFigures figures_;
    std::function<void(int)> launch_;
    int firstClient_, clientCount_;
    int launched_ = 0, connecting_ = 0;
    bool toldReady_ = false;
    bool toldGaveUp_ = false;
    bool raising_ = false;
    bool stopped_ = false;
};

// When a client raises: a random first phase spreads the clients over the
// period, then one period after the last planned raise, not after the last
// timer, so that a generator running late catches up and the offered rate
// holds (its lateness then shows in the latencies and its CPU time).
class RaiseSchedule {
public:
    explicit RaiseSchedule(const LoadOptions& options)
        : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.ratePerClient()))) {}

    std::chrono::steady_clock::time_point next() {
        if (next_ == Clock::time_point{}) {
            std::minstd_rand random{std::random_device{}()};
            const auto phase = std::uniform_int_distribution<Clock::rep>(0, period_.count())(random);
            next_ = Clock::now() + Clock::duration(phase);
        } else {
            next_ += period_;
        }
        return next_;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_;
    Clock::time_point next_{};
};

// One line to the other end of a pipe; a reader that has gone is ignored.
void writeLine(int fd, const std::string& line);
// The server's address, IPv4 where it has one.
boost::asio::ip::tcp::endpoint resolveTarget(boost::asio::io_context& io, const LoadOptions& options);

// Each relay's clients, in a translation unit of its own.
void startParvantaClients(boost::asio::io_context& io, LoadRun& run);
void startNatsClients(boost::asio::io_context& io, LoadRun& run);

// Runs a child process's body; a body that throws still answers its parent
// with a result line naming the failure. Returns the exit status.
int runReportingCrash(const std::string& who, int toParent, const std::function<void()>& body);

// The whole life of one load process; returns its exit status.
int runLoadProcess(const LoadOptions& options, int firstClient, int clientCount, int fromParent, int toParent);

}  // namespace parvanta::load
