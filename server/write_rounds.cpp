#include "write_rounds.h"

#include <boost/asio/post.hpp>

#include <algorithm>

namespace parvanta::server {

asio::execution_context::id WriteRounds::id;

WriteRounds::WriteRounds(asio::execution_context& context)
    : asio::execution_context::service(context), context_(static_cast<asio::io_context&>(context)) {}

void WriteRounds::request(RoundWriter& writer, std::shared_ptr<void> keepAlive) {
    if (waiting_.empty()) {
        since_ = std::chrono::steady_clock::now();
        if (!endedByLoop_) asio::post(context_, [this] { endRound(); });
    }
    waiting_.push_back(Request{&writer, std::move(keepAlive)});
}

void WriteRounds::withdraw(RoundWriter& writer) {
    std::erase_if(waiting_, [&writer](const Request& r) { return r.writer == &writer; });
}

bool WriteRounds::overdue() const {
    return !waiting_.empty() && std::chrono::steady_clock::now() - since_ >= length_;
}

// Doubling and halving: a load that comes at once (a server started under
// traffic) is met within a second, and a length between two that suit the
// load is not looked for finely, since a round a little long only delays.
void WriteRounds::adapt(double busyShare) {
    if (busyShare >= kLengthenFrom) length_ = std::min(length_ * 2, kLongRound);
    else if (busyShare < kShortenUnder) length_ = std::max(length_ / 2, kShortRound);
}

void WriteRounds::endRound() {
    // A write that completes at once asks again for the next round, not this one.
    flushing_.swap(waiting_);
    for (Request& r : flushing_) r.writer->flushRound(std::move(r.keepAlive));
    flushing_.clear();
}

// The context is going away: its connections with it.
void WriteRounds::shutdown() {
    for (Request& r : waiting_) r.writer->abandonRound();
    waiting_.clear();
    flushing_.clear();
}

}  // namespace parvanta::server
