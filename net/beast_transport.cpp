// One BeastConnection per open(): resolve, connect, handshake, then a read
// loop and a write queue with one write in flight, all on the connection's
// strand. finish() is the one way out: it reports Closed once and drops the
// socket, so every later completion is an error that does nothing.
#include "beast_transport.h"

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>

#include "network_thread_core.h"
#include "wire/realtime_codec.h"

namespace parvanta {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::seconds kConnectTimeout{10};
// With no frame for this long the stream pings; a server that stays silent
// for the whole of it is taken for gone.
constexpr std::chrono::seconds kIdleTimeout{20};
// The server's frames are small; a bigger one means something is wrong.
constexpr std::size_t kMaxIncomingFrame = 4 * wire::kMaxFrameBytes;

}  // namespace

std::optional<WebSocketAddress> parseWebSocketAddress(const std::string& url) {
    const std::string scheme = "ws://";
    if (url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::string rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    WebSocketAddress address;
    address.path = slash == std::string::npos ? std::string(wire::kRealtimePath) : rest.substr(slash);
    const std::size_t colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
    address.port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (address.host.empty() || address.port.empty()) return std::nullopt;
    for (char c : address.port)
        if (c < '0' || c > '9') return std::nullopt;
    return address;
}

struct TransportInbox {
    std::mutex mutex;
    std::vector<TransportEvent> events;
    std::atomic<std::size_t> queuedFrames{0};

    void push(TransportEvent::Kind kind, std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(TransportEvent{kind, std::move(text)});
    }
};

class BeastConnection : public std::enable_shared_from_this<BeastConnection> {
public:
    BeastConnection(asio::io_context& io, std::shared_ptr<TransportInbox> inbox, WebSocketAddress address)
        : inbox_(std::move(inbox)), address_(std::move(address)), ws_(asio::make_strand(io)), resolver_(ws_.get_executor()) {}

    void start() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            self->resolver_.async_resolve(self->address_.host, self->address_.port,
                                          beast::bind_front_handler(&BeastConnection::onResolve, self));
        });
    }

    void send(std::string frame) {
        inbox_->queuedFrames++;
        asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->queue(std::move(frame));
        });
    }

    void close() {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->closeGracefully(); });
    }

    // A newer open() took over: this one reports nothing more.
    void detach() {
        detached_ = true;
        close();
    }

private:
    void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (closeRequested_) return finish("closed by the client");
        if (ec) return finish("cannot resolve " + address_.host + ": " + ec.message());
        beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
        beast::get_lowest_layer(ws_).async_connect(results,
                                                   beast::bind_front_handler(&BeastConnection::onConnect, shared_from_this()));
    }

    void onConnect(beast::error_code ec, const tcp::endpoint&) {
        if (closeRequested_) return finish("closed by the client");
        if (ec) return finish("cannot connect to " + address_.host + ":" + address_.port + ": " + ec.message());
        // Tiny frames must leave at once, not wait for the server's
        // delayed acknowledgement (Nagle).
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        beast::get_lowest_layer(ws_).expires_never();  // the WebSocket timeouts take over
        websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeouts.idle_timeout = kIdleTimeout;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(kMaxIncomingFrame);
        ws_.async_handshake(address_.host + ":" + address_.port, address_.path,
                            beast::bind_front_handler(&BeastConnection::onHandshake, shared_from_this()));
    }

    void onHandshake(beast::error_code ec) {
        if (closeRequested_) return finish("closed by the client");
        if (ec) return finish("handshake failed: " + ec.message());
        open_ = true;
        ws_.text(true);
        report(TransportEvent::Kind::Opened, {});
        doRead();
        if (!queue_.empty()) doWrite();  // frames sent before the handshake ended
    }

    void doRead() { ws_.async_read(buffer_, beast::bind_front_handler(&BeastConnection::onRead, shared_from_this())); }

    void onRead(beast::error_code ec, std::size_t) {
        if (ec) {
            if (ec == websocket::error::closed) {
                const std::string reason(ws_.reason().reason.data(), ws_.reason().reason.size());
                return finish("closed by the server" + (reason.empty() ? std::string() : ": " + reason));
            }
            return finish("read failed: " + ec.message());
        }
        report(TransportEvent::Kind::Message, beast::buffers_to_string(buffer_.data()));
        buffer_.consume(buffer_.size());
        doRead();
    }

    void queue(std::string frame) {
        if (finished_ || closeRequested_) {
            inbox_->queuedFrames--;
            return;
        }
        if (queue_.size() >= BeastTransport::kMaxQueuedFrames)
            return finish("more than " + std::to_string(BeastTransport::kMaxQueuedFrames) + " frames wait to be written");
        queue_.push_back(std::move(frame));
        if (open_ && !writing_) doWrite();
    }

    void doWrite() {
        writing_ = true;
        ws_.async_write(asio::buffer(queue_.front()), beast::bind_front_handler(&BeastConnection::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t) {
        writing_ = false;
        if (ec) return finish("write failed: " + ec.message());
        queue_.pop_front();
        inbox_->queuedFrames--;
        if (closeRequested_ && queue_.empty()) return startClose();
        if (!queue_.empty()) doWrite();
    }

    // What was sent before close() still leaves, then the close handshake.
    void closeGracefully() {
        if (finished_ || closeRequested_) return;
        closeRequested_ = true;
        if (!open_) {
            // Still resolving, connecting or shaking hands: cut it short.
            beast::get_lowest_layer(ws_).cancel();
            resolver_.cancel();
            return;
        }
        if (!writing_) startClose();
    }

    void startClose() {
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            self->finish("closed by the client");
        });
    }

    void report(TransportEvent::Kind kind, std::string text) {
        if (!detached_) inbox_->push(kind, std::move(text));
    }

    void finish(const std::string& reason) {
        if (finished_) return;
        finished_ = true;
        open_ = false;
        inbox_->queuedFrames -= queue_.size();
        queue_.clear();
        report(TransportEvent::Kind::Closed, reason);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
    }

    std::shared_ptr<TransportInbox> inbox_;
    WebSocketAddress address_;
    websocket::stream<beast::tcp_stream> ws_;
    tcp::resolver resolver_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    bool open_ = false;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool finished_ = false;
    std::atomic<bool> detached_{false};
};

BeastTransport::BeastTransport(NetworkThread& thread)
    : core_(thread.core()), inbox_(std::make_shared<TransportInbox>()) {}

BeastTransport::BeastTransport()
    : ownThread_(std::make_unique<NetworkThread>()), core_(ownThread_->core()), inbox_(std::make_shared<TransportInbox>()) {}

BeastTransport::~BeastTransport() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->detach();
    connection_.reset();
}

void BeastTransport::open(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->detach();
    connection_.reset();
    const std::optional<WebSocketAddress> address = parseWebSocketAddress(url);
    if (!address) {
        inbox_->push(TransportEvent::Kind::Closed, "not a ws:// address: " + url);
        return;
    }
    connection_ = std::make_shared<BeastConnection>(core_->io, inbox_, *address);
    connection_->start();
}

void BeastTransport::send(const std::string& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->send(frame);
}

void BeastTransport::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->close();
}

std::vector<TransportEvent> BeastTransport::poll() {
    std::vector<TransportEvent> events;
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    events.swap(inbox_->events);
    return events;
}

std::size_t BeastTransport::pendingFrames() const { return inbox_->queuedFrames.load(); }

}  // namespace parvanta
