// The TCP stream under a connection's WebSocket, with one write queue for
// everything that goes out: frames the session hands over already framed
// (OutboundFrame, shared between the connections that send the same
// message) and the bytes Beast writes itself (the handshake answer, pings,
// pongs, the close frame). They leave in the order they were queued, as
// gathered writes of up to kGatherFrames pieces at the end of each write
// round (WriteRounds): one system call for all a connection was handed in a
// round, where writing through Beast cost one call and one composed write
// operation per message.
//
// Beast's writes complete only once their bytes are on the socket, as with
// a plain stream, and each goes out whole, so no frame of the session's
// lands inside one of Beast's. Reads go straight to the socket.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <vector>
#include <memory>
#include <string>

#include "metrics.h"
#include "outbound_frame.h"
#include "small_fifo.h"
#include "write_rounds.h"

namespace parvanta::server {

namespace beast = boost::beast;

// A read's or write's completion handler, kept until it is done.
class IoCompletion {
public:
    IoCompletion() = default;
    template <class Handler>
    explicit IoCompletion(Handler handler) : held_(std::make_unique<Held<Handler>>(std::move(handler))) {}

    explicit operator bool() const { return held_ != nullptr; }
    void operator()(beast::error_code ec, std::size_t bytes) {
        std::unique_ptr<Base> held = std::move(held_);
        held->complete(ec, bytes);
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void complete(beast::error_code ec, std::size_t bytes) = 0;
    };
    template <class Handler>
    struct Held final : Base {
        explicit Held(Handler h) : handler(std::move(h)) {}
        void complete(beast::error_code ec, std::size_t bytes) override {
            const auto executor = asio::get_associated_executor(handler);
            asio::dispatch(executor, beast::bind_front_handler(std::move(handler), ec, bytes));
        }
        Handler handler;
    };
    std::unique_ptr<Base> held_;
};

class FrameQueueStream final : public RoundWriter {
public:
    using executor_type = beast::tcp_stream::executor_type;
    // Pieces per write: what one writev takes in Asio.
    static constexpr std::size_t kGatherFrames = 64;

    explicit FrameQueueStream(asio::ip::tcp::socket&& socket);

    // Before the first write: who owns this stream (held while a write is
    // pending) and where written frames are counted.
    void bind(std::weak_ptr<void> owner, Metrics& metrics);

    // Queues one frame for the next write. Frames already queued come first.
    void queueFrame(SharedFrame frame);
    // The session's frames queued and not yet written out.
    std::size_t queuedFrames() const { return frames_; }

    // The worker this connection lives on.
    asio::io_context& context() { return rounds_.context(); }

    executor_type get_executor() { return next_.get_executor(); }
    beast::tcp_stream& next_layer() { return next_; }
    const beast::tcp_stream& next_layer() const { return next_; }

    // Reads wait for the end of the worker's round (see the head of this
    // file), then go straight to the socket: what came in meanwhile is
    // read in one call, where reading each socket as soon as it had
    // anything took a call (and an acknowledgement sent back) for every
    // two or three frames of a busy relay. A worker with time to spare ends
    // its rounds as soon as it has run what was ready, so an idle one reads
    // at once. The TCP stream's timeouts are never set on a WebSocket (the
    // session keeps its own idle watch), so reads skip them.
    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
            [this](auto handler, const MutableBuffers& into) { deferRead(into, IoCompletion(std::move(handler))); },
            token, buffers);
    }

    // Beast's own writes: copied into the queue, completed once written.
    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code, std::size_t)>(
            [this](auto handler, const ConstBuffers& bytes) {
                queueCopy(beast::buffers_to_string(bytes), IoCompletion(std::move(handler)));
            },
            token, buffers);
    }

    void flushRound(std::shared_ptr<void> keepAlive) override;
    void abandonRound() override;

private:
    struct Piece {
        SharedFrame frame;                       // the session's, or else
        std::unique_ptr<const std::string> copy;  // Beast's bytes (on the heap: the queue moves pieces
                                                  // while a write points into them)
        IoCompletion done;                       // and Beast's handler
        std::string_view bytes() const { return frame ? frame->bytes() : std::string_view(*copy); }
    };
    // The buffers of the write in flight, without copying a vector into it.
    struct Gathered {
        const asio::const_buffer* first;
        const asio::const_buffer* last;
        const asio::const_buffer* begin() const { return first; }
        const asio::const_buffer* end() const { return last; }
    };
    struct MutableGathered {
        const asio::mutable_buffer* first;
        const asio::mutable_buffer* last;
        const asio::mutable_buffer* begin() const { return first; }
        const asio::mutable_buffer* end() const { return last; }
    };

    // Beast reads into at most two pieces of its buffer.
    static constexpr std::size_t kReadPieces = 2;

    template <class MutableBuffers>
    void deferRead(const MutableBuffers& into, IoCompletion done) {
        readPieces_ = 0;
        for (const asio::mutable_buffer piece : beast::buffers_range_ref(into)) {
            if (readPieces_ == kReadPieces) {
                readPieces_ = 0;  // not one of Beast's buffers: read at once
                return next_.socket().async_read_some(into, std::move(done));
            }
            readInto_[readPieces_++] = piece;
        }
        readDone_ = std::move(done);
        askForRound();
        if (!asked_) startRead();  // no round is coming: the owner is going
    }
    void startRead();
    void queueCopy(std::string bytes, IoCompletion done);
    bool wantsRound() const { return static_cast<bool>(readDone_) || (!writing_ && !queue_.empty()); }
    void askForRound();
    void onWritten(beast::error_code ec);

    beast::tcp_stream next_;
    WriteRounds& rounds_;
    std::weak_ptr<void> owner_;
    Metrics* metrics_ = nullptr;
    SmallFifo<Piece> queue_;
    std::vector<asio::const_buffer> gather_;  // grows with the largest write: an idle connection keeps next to nothing
    asio::mutable_buffer readInto_[kReadPieces];  // the read waiting for the round's end, while readDone_ is set
    std::size_t readPieces_ = 0;
    IoCompletion readDone_;
    std::size_t inFlight_ = 0;  // pieces at the queue's front that the pending write carries
    std::size_t frames_ = 0;
    bool writing_ = false;
    bool asked_ = false;
    beast::error_code failed_;  // once a write fails, nothing more is written
};

// Beast ends a closed WebSocket by tearing down its stream: here, the TCP
// stream below. The close frame before it was written in turn, after every
// frame queued ahead of it.
template <class TeardownHandler>
void async_teardown(beast::role_type role, FrameQueueStream& stream, TeardownHandler&& handler) {
    using beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}

}  // namespace parvanta::server
