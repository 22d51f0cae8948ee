// When a worker thread's queued frames go out: at the end of a round, once
// the worker has run every handler that was ready, or when the round has
// run its length. Every frame a connection is handed within one round
// leaves in one gathered write, and a write costs about as much as reading
// a frame, so the length is what a busy worker trades: short rounds, frames
// that wait little and many thin writes; long ones, fewer and fuller
// writes. A worker with time to spare keeps its rounds at 2 ms; one that
// is busy nearly all the time doubles the length, up to 200 ms, and halves
// it again once it has time to spare, so its rounds stay as short as it
// can keep up with. The worker's run loop (IoPool) ends the rounds and
// reports how busy it is; on a context run any other way, the first request
// of a round posts its end instead.
//
// One per io_context (an Asio service); used by that context's thread only.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace parvanta::server {

namespace asio = boost::asio;

// Something with frames to write once the round ends.
class RoundWriter {
public:
    // `keepAlive` owns the writer and is held until its write completes.
    virtual void flushRound(std::shared_ptr<void> keepAlive) = 0;
    // The context is going away before the round ends: let go of what waits for it.
    virtual void abandonRound() = 0;

protected:
    ~RoundWriter() = default;
};

class WriteRounds final : public asio::execution_context::service {
public:
    using key_type = WriteRounds;
    static asio::execution_context::id id;

    // The length of a round of a worker with time to spare, and the longest.
    static constexpr std::chrono::milliseconds kShortRound{2};
    static constexpr std::chrono::milliseconds kLongRound{200};
    // Busy at least this share of the time: longer rounds; under the other: shorter.
    static constexpr double kLengthenFrom = 0.85;
    static constexpr double kShortenUnder = 0.6;

    explicit WriteRounds(asio::execution_context& context);

    static WriteRounds& of(asio::io_context& context) { return asio::use_service<WriteRounds>(context); }
    asio::io_context& context() { return context_; }

    // `writer` flushes at this round's end; ask once per round.
    void request(RoundWriter& writer, std::shared_ptr<void> keepAlive);
    // `writer` moves to another worker before this round ends: it is not flushed here.
    void withdraw(RoundWriter& writer);
    // The run loop ends each round itself from now on.
    void endedByLoop() { endedByLoop_ = true; }
    bool overdue() const;
    void endRound();
    // The loop's measure of its worker: the share of the last while it was busy.
    void adapt(double busyShare);
    std::chrono::milliseconds length() const { return length_; }

private:
    struct Request {
        RoundWriter* writer;
        std::shared_ptr<void> keepAlive;
    };

    void shutdown() override;

    asio::io_context& context_;
    std::vector<Request> waiting_;
    std::vector<Request> flushing_;
    std::chrono::steady_clock::time_point since_{};
    bool endedByLoop_ = false;
    std::chrono::milliseconds length_ = kShortRound;
};

}  // namespace parvanta::server
