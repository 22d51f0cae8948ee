#include "frame_queue_stream.h"

namespace parvanta::server {

namespace {

asio::io_context& contextOf(const asio::any_io_executor& executor) {
    return static_cast<asio::io_context&>(asio::query(executor, asio::execution::context));
}

}  // namespace

FrameQueueStream::FrameQueueStream(Socket&& socket, ConnectionExecutor executor)
    : executor_(std::move(executor)), protocol_(asio::ip::tcp::v4()),
      rounds_(&WriteRounds::of(contextOf(socket.get_executor()))) {
    beast::error_code ec;
    const auto local = socket.local_endpoint(ec);
    if (!ec) protocol_ = local.protocol();
    socket.non_blocking(true, ec);
    socket_.emplace(std::move(socket));
}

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
        asio::post(executor_, [done = std::move(done), ec = failed_]() mutable { done(ec, 0); });
        return;
    }
    queue_.push_back(Piece{nullptr, std::make_unique<const std::string>(std::move(bytes)), std::move(done)});
    askForRound();
}

void FrameQueueStream::failRead(IoCompletion done, beast::error_code ec) {
    asio::post(executor_, [done = std::move(done), ec]() mutable { done(ec, 0); });
}

void FrameQueueStream::askForRound() {
    if (asked_ || !wantsRound()) return;  // a socket waited for asks again when it is ready
    std::shared_ptr<void> owner = owner_.lock();
    if (!owner) return;  // being destroyed: nothing is read or written any more
    asked_ = true;
    rounds_->request(*this, std::move(owner));
}

void FrameQueueStream::flushRound(std::shared_ptr<void>) {
    asked_ = false;
    if (!socket_) return;
    if (readDone_ && !readWaiting_) startRead();
    if (!writeWaiting_ && socket_) writeQueued();
}

// A read waiting for the round holds Beast's handler, and with it the
// session that owns this stream: dropped here, the two can go.
void FrameQueueStream::abandonRound() {
    asked_ = false;
    readDone_ = IoCompletion();
    readPieces_ = 0;
}

// Asio tries the read at once and waits for the socket only when it had
// nothing: waiting first, then reading, cost a call to re-arm the wait
// each time (measured: 4 % of a busy relay).
void FrameQueueStream::startRead() {
    readWaiting_ = true;
    socket_->async_read_some(
        Gathered<asio::mutable_buffer>{readInto_, readInto_ + readPieces_},
        asio::bind_executor(executor_, [this, generation = generation_, owner = owner_.lock()](
                                           beast::error_code ec, std::size_t bytes) { onRead(generation, ec, bytes); }));
}

// A read of a socket given up since was either cut short, and the read goes
// on from the socket taken up instead, or had read already, and counts.
void FrameQueueStream::onRead(unsigned generation, beast::error_code ec, std::size_t bytes) {
    if (generation != generation_ && ec == asio::error::operation_aborted) return;
    if (generation == generation_) readWaiting_ = false;
    if (!readDone_) return;
    readPieces_ = 0;
    std::exchange(readDone_, IoCompletion())(ec, bytes);
}

// As much of the queue as the socket takes, in gathered writes.
void FrameQueueStream::writeQueued() {
    while (!queue_.empty() && !failed_) {
        const std::size_t pieces = std::min(queue_.size(), kGatherFrames);
        gather_.clear();
        for (std::size_t i = 0; i < pieces; ++i) {
            std::string_view bytes = queue_[i].bytes();
            if (i == 0) bytes.remove_prefix(frontWritten_);
            gather_.emplace_back(bytes.data(), bytes.size());
        }
        beast::error_code ec;
        const std::size_t written =
            socket_->write_some(Gathered<asio::const_buffer>{gather_.data(), gather_.data() + pieces}, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            writeWaiting_ = true;
            return waitFor(Socket::wait_write, &FrameQueueStream::onWritable);
        }
        if (ec) return failWrites(ec);
        onWritten(written);
    }
}

void FrameQueueStream::onWritable(beast::error_code ec) {
    writeWaiting_ = false;
    if (ec) return failWrites(ec);
    writeQueued();
}

// Beast hears of its writes last, when this stream is in order again, since
// it may write more from inside its handler.
void FrameQueueStream::onWritten(std::size_t bytes) {
    std::vector<std::pair<IoCompletion, std::size_t>> told;
    std::size_t frames = 0, textBytes = 0;
    bytes += frontWritten_;
    frontWritten_ = 0;
    while (!queue_.empty()) {
        Piece& piece = queue_.front();
        const std::size_t size = piece.bytes().size();
        if (bytes < size) {
            frontWritten_ = bytes;
            break;
        }
        bytes -= size;
        if (piece.frame) {
            ++frames;
            textBytes += piece.frame->textSize();
        } else if (piece.done) {
            told.emplace_back(std::move(piece.done), size);
        }
        queue_.pop_front();
    }
    frames_ -= frames;
    metrics_->framesOut += frames;
    metrics_->bytesOut += textBytes;
    for (auto& [completion, size] : told) completion({}, size);
}

// Everything queued is done with: the read sees the same fault.
void FrameQueueStream::failWrites(beast::error_code ec) {
    failed_ = ec;
    std::vector<IoCompletion> told;
    while (!queue_.empty()) {
        if (queue_.front().done) told.push_back(std::move(queue_.front().done));
        queue_.pop_front();
    }
    frames_ = 0;
    frontWritten_ = 0;
    for (IoCompletion& completion : told) completion(ec, 0);
}

std::optional<FrameQueueStream::Socket::native_handle_type> FrameQueueStream::release() {
    if (!socket_ || !socket_->is_open()) return std::nullopt;
    beast::error_code ec;
    const Socket::native_handle_type handle = socket_->release(ec);
    if (ec) return std::nullopt;
    rounds_->withdraw(*this);
    asked_ = false;
    ++generation_;
    readWaiting_ = false;
    writeWaiting_ = false;
    socket_.reset();
    return handle;
}

void FrameQueueStream::adopt(asio::io_context& worker, Socket::native_handle_type socket) {
    beast::error_code ec;
    socket_.emplace(worker);
    socket_->assign(protocol_, socket, ec);
    if (!ec) socket_->non_blocking(true, ec);
    rounds_ = &WriteRounds::of(worker);
    if (!ec) return askForRound();
    socket_.reset();
    failWrites(ec);
    if (readDone_) failRead(std::exchange(readDone_, IoCompletion()), ec);
}

}  // namespace parvanta::server
