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
// lands inside one of Beast's. The socket is non-blocking and written by
// plain calls at the round's end, with no Asio operation in between: a
// socket that takes only part of the queue is waited for. So the stream can
// give its socket up between two rounds and take it up on another worker
// (ConnectionHome), with nothing in flight but that wait and a read, whose
// completions reach the connection wherever it is by then.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection_home.h"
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
    using executor_type = ConnectionExecutor;
    using Socket = asio::ip::tcp::socket;
    // Pieces per write: what one writev takes in Asio.
    static constexpr std::size_t kGatherFrames = 64;

    // `socket` is on the worker `executor`'s home is on.
    FrameQueueStream(Socket&& socket, ConnectionExecutor executor);

    // Before the first write: who owns this stream (held while a write is
    // pending) and where written frames are counted.
    void bind(std::weak_ptr<void> owner, Metrics& metrics);

    // Queues one frame for the next write. Frames already queued come first.
    void queueFrame(SharedFrame frame);
    // The session's frames queued and not yet written out.
    std::size_t queuedFrames() const { return frames_; }

    // Moving to another worker, on the one it is on: the socket is given up
    // (its waits end, stale, wherever the connection is then) and nothing is
    // read or written until adopt(). What is queued stays queued. Null when
    // the socket is closed already.
    std::optional<Socket::native_handle_type> release();
    // On the worker the connection moves to: reads and writes go on there.
    void adopt(asio::io_context& worker, Socket::native_handle_type socket);

    executor_type get_executor() { return executor_; }
    Socket& next_layer() { return *socket_; }
    Socket& socket() { return *socket_; }
    const Socket& next_layer() const { return *socket_; }

    // Reads wait for the end of the worker's round (see the head of this
    // file), then go straight to the socket: what came in meanwhile is
    // read in one call, where reading each socket as soon as it had
    // anything took a call (and an acknowledgement sent back) for every
    // two or three frames of a busy relay. A worker with time to spare ends
    // its rounds as soon as it has run what was ready, so an idle one reads
    // at once.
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
        std::unique_ptr<const std::string> copy;  // Beast's bytes
        IoCompletion done;                       // and Beast's handler
        std::string_view bytes() const { return frame ? frame->bytes() : std::string_view(*copy); }
    };
    template <class Buffer>
    struct Gathered {
        const Buffer* first;
        const Buffer* last;
        const Buffer* begin() const { return first; }
        const Buffer* end() const { return last; }
    };

    // Beast reads into at most two pieces of its buffer.
    static constexpr std::size_t kReadPieces = 2;

    template <class MutableBuffers>
    void deferRead(const MutableBuffers& into, IoCompletion done) {
        readPieces_ = 0;
        for (const asio::mutable_buffer piece : beast::buffers_range_ref(into)) {
            if (readPieces_ == kReadPieces) return failRead(std::move(done), asio::error::no_buffer_space);
            readInto_[readPieces_++] = piece;
        }
        readDone_ = std::move(done);
        askForRound();
        if (!asked_) failRead(std::exchange(readDone_, IoCompletion()), asio::error::operation_aborted);
    }
    // Never from inside the call that asked: Asio's rule for completions.
    void failRead(IoCompletion done, beast::error_code ec);
    void startRead();
    void onRead(unsigned generation, beast::error_code ec, std::size_t bytes);
    void queueCopy(std::string bytes, IoCompletion done);
    bool wantsRound() const {
        return socket_ && ((readDone_ && !readWaiting_) || (!writeWaiting_ && !queue_.empty()));
    }
    void askForRound();
    void writeQueued();
    void onWritten(std::size_t bytes);
    void failWrites(beast::error_code ec);
    // Waits for the socket to be ready on the connection's own worker; a
    // wait of a socket given up since then is ignored.
    template <class Then>
    void waitFor(Socket::wait_type what, Then then) {
        socket_->async_wait(what, asio::bind_executor(executor_, [this, generation = generation_, owner = owner_.lock(),
                                                               then](beast::error_code ec) {
            if (generation == generation_) (this->*then)(ec);
        }));
    }
    void onWritable(beast::error_code ec);

    ConnectionExecutor executor_;
    std::optional<Socket> socket_;  // none while the connection moves
    asio::ip::tcp protocol_;
    WriteRounds* rounds_;
    std::weak_ptr<void> owner_;
    Metrics* metrics_ = nullptr;
    SmallFifo<Piece> queue_;
    std::size_t frontWritten_ = 0;             // bytes of the queue's first piece already on the socket
    std::vector<asio::const_buffer> gather_;  // grows with the largest write: an idle connection keeps next to nothing
    asio::mutable_buffer readInto_[kReadPieces];  // the read waiting for the round's end, while readDone_ is set
    std::size_t readPieces_ = 0;
    IoCompletion readDone_;
    std::size_t frames_ = 0;
    unsigned generation_ = 0;     // counts the sockets given up
    bool readWaiting_ = false;    // the read is on the socket, not waiting for the round
    bool writeWaiting_ = false;   // the socket took part of the queue and waits to take more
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
