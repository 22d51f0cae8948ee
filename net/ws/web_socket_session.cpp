// The session's state machine, on its executor. finish() is the one way
// out: it reports the end once, drops the socket and the handlers, so every
// later completion is an error that does nothing.
#include "web_socket_session.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>

namespace parvanta::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Each pending completion holds a shared_ptr to the Core, so it can outlive the Session handle.
// Its state has no lock: calls and completions must not run at the same time.
struct Session::Core : std::enable_shared_from_this<Session::Core> {
    struct Outgoing {
        std::string bytes;
        bool binary;
    };

    Core(const asio::any_io_executor& executor, SessionSettings settings, Handlers handlers)
        : settings_(std::move(settings)), handlers_(std::move(handlers)), ws_(executor), resolver_(executor) {}

    void resolve(const std::string& host, const std::string& port) {
        stage_ = SessionEnd::Stage::Resolving;
        resolver_.async_resolve(host, port, [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
            // Checked before ec, because close() cancels the lookup and the resulting error must
            // be reported as the client's close, not as a failure.
            if (self->closeRequested_) return self->finish(SessionEnd::Cause::ClosedByClient, {});
            if (ec) return self->finish(SessionEnd::Cause::Failed, ec);
            self->stage_ = SessionEnd::Stage::Connecting;
            self->armConnectTimeout();
            beast::get_lowest_layer(self->ws_).async_connect(
                results, [self](beast::error_code error, const tcp::endpoint&) { self->onConnect(error); });
        });
    }

    void connect(const tcp::endpoint& peer) {
        armConnectTimeout();
        beast::get_lowest_layer(ws_).async_connect(peer,
                                                   [self = shared_from_this()](beast::error_code ec) { self->onConnect(ec); });
    }

    // Limits the TCP connect alone: the lookup ends before it is armed, and onConnect() switches
    // it off. With a limit of 5 s, a lookup of 3 s followed by a connect of 4 s still passes.
    void armConnectTimeout() {
        if (settings_.connectTimeout) beast::get_lowest_layer(ws_).expires_after(*settings_.connectTimeout);
    }

    void onConnect(beast::error_code ec) {
        if (closeRequested_) return finish(SessionEnd::Cause::ClosedByClient, {});
        if (ec) return finish(SessionEnd::Cause::Failed, ec);
        stage_ = SessionEnd::Stage::Upgrading;
        if (settings_.noDelay) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        }
        // Left armed, the deadline would also apply to later reads and writes and cut off a
        // working connection.
        if (settings_.connectTimeout) beast::get_lowest_layer(ws_).expires_never();  // the WebSocket timeouts take over
        if (settings_.idleTimeout) {
            auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
            timeouts.idle_timeout = *settings_.idleTimeout;
            // Beast sends a ping after half the idle time: with 20 s, a quiet connection is pinged
            // at 10 s and times out at 20 s if nothing comes back.
            timeouts.keep_alive_pings = true;
            ws_.set_option(timeouts);
        }
        // A longer message fails the read, which ends the session as Failed.
        if (settings_.maxIncomingFrame) ws_.read_message_max(*settings_.maxIncomingFrame);
        if (!settings_.origin.empty())
            ws_.set_option(websocket::stream_base::decorator([origin = settings_.origin](websocket::request_type& request) {
                request.set(beast::http::field::origin, origin);
            }));
        ws_.async_handshake(settings_.host, settings_.path,
                            [self = shared_from_this()](beast::error_code error) { self->onHandshake(error); });
    }

    void onHandshake(beast::error_code ec) {
        if (closeRequested_) return finish(SessionEnd::Cause::ClosedByClient, {});
        if (ec) return finish(SessionEnd::Cause::Failed, ec);
        stage_ = SessionEnd::Stage::Open;
        ws_.text(true);
        // Called before the first read starts, so the owner hears of the opening before any frame.
        // The handler may end the session, or send a frame and so start a write, hence the checks
        // on finished_ and writing_ below.
        if (handlers_.opened) handlers_.opened();
        if (finished_) return;
        read();
        if (!queue_.empty() && !writing_) write();  // frames sent before the upgrade ended
    }

    // Keeps one read outstanding, each completion starting the next. Beast handles pings and close
    // frames inside a read, so the loop matters even when no data is expected.
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (self->finished_) return;
            if (ec) {
                if (ec == websocket::error::closed) {
                    const websocket::close_reason& reason = self->ws_.reason();
                    return self->finish(SessionEnd::Cause::ClosedByPeer, ec, reason.code,
                                        std::string(reason.reason.data(), reason.reason.size()));
                }
                return self->finish(SessionEnd::Cause::Failed, ec);
            }
            std::string frame = beast::buffers_to_string(self->buffer_.data());
            // The next read appends to the buffer; without this, "a" followed by "b" would be
            // delivered as "a" and then "ab".
            self->buffer_.consume(self->buffer_.size());
            if (self->handlers_.frame) self->handlers_.frame(std::move(frame));
            if (!self->finished_) self->read();
        });
    }

    // Frames sent before the upgrade wait in the queue; those sent after close() are dropped
    // silently. The limit counts the frame being written: with a limit of 2, one in flight and one
    // waiting, a third send ends the session as QueueFull.
    void send(std::string frame, bool binary) {
        if (finished_ || closeRequested_) return;
        if (settings_.maxQueuedFrames && queue_.size() >= settings_.maxQueuedFrames)
            return finish(SessionEnd::Cause::QueueFull, {});
        queue_.push_back(Outgoing{std::move(frame), binary});
        if (stage_ == SessionEnd::Stage::Open && !writing_) write();
    }

    void write() {
        writing_ = true;
        ws_.binary(queue_.front().binary);
        // The stream allows one write at a time and reads the bytes in place, so the frame is
        // popped only on completion. Adding to the back of a deque does not move it.
        ws_.async_write(asio::buffer(queue_.front().bytes), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            // finish() has already emptied the queue, and popping an empty deque is undefined
            // behaviour.
            if (self->finished_) return;
            self->queue_.pop_front();
            if (self->handlers_.written) self->handlers_.written(ec);
            // Without endOnWriteError a failed write is only passed to written, and the session
            // goes on until something else ends it.
            if (ec && self->settings_.endOnWriteError) return self->finish(SessionEnd::Cause::WriteFailed, ec);
            if (self->finished_) return;
            // A close waits for the queue: with three frames queued, all three are written before
            // the close handshake starts.
            if (self->closeRequested_ && self->queue_.empty()) return self->startClose();
            if (!self->queue_.empty()) self->write();
        });
    }

    void close() {
        if (finished_ || closeRequested_) return;
        closeRequested_ = true;
        // The end is not reported from here: the cancelled step completes later, sees
        // closeRequested_ and calls finish(), which drops the frames still queued.
        if (stage_ != SessionEnd::Stage::Open) {
            // Still resolving, connecting or upgrading: cut it short.
            beast::get_lowest_layer(ws_).cancel();
            resolver_.cancel();
            return;
        }
        if (!writing_) startClose();
    }

    void startClose() {
        // Completes after the peer's answer or on an error, and both count as the client's close.
        // If the pending read has ended the session first, finish() ignores this call.
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            self->finish(SessionEnd::Cause::ClosedByClient, {});
        });
    }

    void finish(SessionEnd::Cause cause, beast::error_code ec, int closeCode = 0, std::string closeReason = {}) {
        if (finished_) return;
        finished_ = true;
        queue_.clear();
        // Moved out so that whatever the handlers captured is released when this call returns.
        // ended runs last, when finished_ is already set, so calling close() or abort() from it
        // does nothing.
        Handlers handlers = std::move(handlers_);
        handlers_ = {};
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
        if (handlers.ended) handlers.ended(SessionEnd{stage_, cause, ec, closeCode, std::move(closeReason)});
    }

    SessionSettings settings_;
    Handlers handlers_;
    websocket::stream<beast::tcp_stream> ws_;
    tcp::resolver resolver_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
    // Starts at Connecting because connect() with an endpoint skips the lookup and never sets it.
    // After the end it keeps the last stage reached.
    SessionEnd::Stage stage_ = SessionEnd::Stage::Connecting;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool finished_ = false;
};

Session::Session(const asio::any_io_executor& executor, SessionSettings settings, Handlers handlers)
    : core_(std::make_shared<Core>(executor, std::move(settings), std::move(handlers))) {}

// Releases the handle without closing the connection; pending operations keep the Core going until
// close(), abort() or the peer ends it.
Session::~Session() = default;

tcp::socket& Session::socket() { return beast::get_lowest_layer(core_->ws_).socket(); }
void Session::connect(const tcp::endpoint& peer) { core_->connect(peer); }
void Session::connect(const std::string& host, const std::string& port) { core_->resolve(host, port); }
void Session::send(std::string frame, bool binary) { core_->send(std::move(frame), binary); }
std::size_t Session::queuedFrames() const { return core_->queue_.size(); }
bool Session::writing() const { return core_->writing_; }
bool Session::isOpen() const { return core_->stage_ == SessionEnd::Stage::Open && !core_->finished_; }
// Differs from isOpen() at both ends: true before the upgrade, when frames can already be queued,
// and false from close() on, while queued frames are still being written.
bool Session::acceptsFrames() const { return !core_->finished_ && !core_->closeRequested_; }
void Session::close() { core_->close(); }
// Skips the close handshake and the queued frames, and calls ended before it returns.
void Session::abort() { core_->finish(SessionEnd::Cause::ClosedByClient, {}); }

}  // namespace parvanta::ws
