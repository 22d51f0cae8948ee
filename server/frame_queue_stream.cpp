#include "frame_queue_stream.h"

#include <boost/asio/write.hpp>

namespace parvanta::server {

namespace {

asio::io_context& contextOf(const beast::tcp_stream::executor_type& executor) {
    return static_cast<asio::io_context&>(asio::query(executor, asio::execution::context));
}

}  // namespace

FrameQueueStream::FrameQueueStream(asio::ip::tcp::socket&& socket)
    : next_(std::move(socket)), rounds_(WriteRounds::of(contextOf(next_.get_executor()))) {}

void FrameQueueStream::bind(std::weak_ptr<void> owner, Metrics& metrics) {
    owner_ = std::move(owner);
    metrics_ = &metrics;
}

void FrameQueueStream::queueFrame(SharedFrame frame) {
    if (failed_) return;  // the connection is going: its read sees the same fault
    queue_.push_back(Piece{std::move(frame), {}, {}});
    ++frames_;
    askForRound();
}

void FrameQueueStream::queueCopy(std::string bytes, IoCompletion done) {
    if (failed_) {
        // Never from inside the call that asked: Asio's rule for completions.
        asio::post(next_.get_executor(), [done = std::move(done), ec = failed_]() mutable { done(ec, 0); });
        return;
    }
    queue_.push_back(Piece{nullptr, std::make_unique<const std::string>(std::move(bytes)), std::move(done)});
    askForRound();
}

void FrameQueueStream::askForRound() {
    if (asked_ || !wantsRound()) return;  // a write in flight asks again when it completes
    std::shared_ptr<void> owner = owner_.lock();
    if (!owner) return;  // being destroyed: nothing is read or written any more
    asked_ = true;
    rounds_.request(*this, std::move(owner));
}

void FrameQueueStream::startRead() {
    IoCompletion done = std::move(readDone_);
    const std::size_t pieces = std::exchange(readPieces_, 0);
    const MutableGathered into{readInto_, readInto_ + pieces};
    next_.socket().async_read_some(into, std::move(done));
}

void FrameQueueStream::flushRound(std::shared_ptr<void> keepAlive) {
    asked_ = false;
    if (readDone_) startRead();
    if (writing_ || queue_.empty()) return;
    inFlight_ = std::min(queue_.size(), kGatherFrames);
    gather_.clear();
    for (std::size_t i = 0; i < inFlight_; ++i) {
        const std::string_view bytes = queue_[i].bytes();
        gather_.emplace_back(bytes.data(), bytes.size());
    }
    writing_ = true;
    asio::async_write(next_.socket(), Gathered{gather_.data(), gather_.data() + inFlight_},
                      [this, keepAlive = std::move(keepAlive)](beast::error_code ec, std::size_t) { onWritten(ec); });
}

// A read waiting for the round holds Beast's handler, and with it the
// session that owns this stream: dropped here, the two can go.
void FrameQueueStream::abandonRound() {
    asked_ = false;
    readDone_ = IoCompletion();
    readPieces_ = 0;
}

void FrameQueueStream::onWritten(beast::error_code ec) {
    writing_ = false;
    if (ec) failed_ = ec;
    // Everything written, or after a failure everything queued, is done with;
    // Beast hears of its writes last, when this stream is in order again,
    // since it may write more from inside its handler.
    const std::size_t done = ec ? queue_.size() : inFlight_;
    std::vector<std::pair<IoCompletion, std::size_t>> told;
    std::size_t frames = 0, textBytes = 0;
    for (std::size_t i = 0; i < done; ++i) {
        Piece& piece = queue_.front();
        if (piece.frame) {
            ++frames;
            textBytes += piece.frame->textSize();
        } else if (piece.done) {
            told.emplace_back(std::move(piece.done), piece.copy->size());
        }
        queue_.pop_front();
    }
    inFlight_ = 0;
    frames_ -= frames;
    if (!ec) {
        metrics_->framesOut += frames;
        metrics_->bytesOut += textBytes;
        if (!queue_.empty()) askForRound();
    }
    for (auto& [completion, bytes] : told) completion(ec, ec ? 0 : bytes);
}

}  // namespace parvanta::server
