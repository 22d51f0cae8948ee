// One connection: plain HTTP for /metrics and the client's files, or a
// WebSocket speaking the wire protocol. Each connection runs on its own
// strand, so a session's members need no lock; room state lives on the
// lobby strand and is reached by posts.
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <memory>

#include "log.h"
#include "server_context.h"
#include "static_files.h"
#include "upgrade_check.h"

namespace parvanta::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// Frames beyond this are cut off by the stream itself (close 1009); frames
// between the message limit and this are read, answered with an Error, and
// count as a strike.
constexpr std::size_t kHardFrameFactor = 4;
constexpr std::chrono::milliseconds kMinIdle{30'000};
constexpr std::chrono::milliseconds kMaxIdle{900'000};

class WebSocketSession final : public Peer, public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(ServerContext& context, tcp::socket&& socket, std::unique_ptr<ConnectionLimits::Slot> slot)
        : context_(context), slot_(std::move(slot)), ws_(std::move(socket)), helloTimer_(ws_.get_executor()),
          id_(context.nextPeer++) {}

    ~WebSocketSession() override { context_.metrics.connectionsOpen--; }

    void run(http::request<http::string_body> request) {
        context_.metrics.connectionsOpen++;
        context_.metrics.connectionsTotal++;
        beast::get_lowest_layer(ws_).expires_never();  // the WebSocket timeouts take over
        websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "parvanta-server"); }));
        ws_.read_message_max(context_.options.maxMessageBytes * kHardFrameFactor);
        ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::onAccept, shared_from_this()));
    }

    // --- Peer, called on the lobby strand
    void deliver(std::shared_ptr<const std::string> frame) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->queue(std::move(frame));
        });
    }

    void disconnect(const std::string& reason) override {
        asio::post(ws_.get_executor(), [self = shared_from_this(), reason] { self->closeAfterWrites(reason); });
    }

private:
    void onAccept(beast::error_code ec) {
        if (ec) {
            LogLine(LogLevel::Debug, "handshake_failed").kv("peer", id_).kv("error", ec.message());
            return;
        }
        remote_ = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec).address().to_string();
        LogLine(LogLevel::Info, "connected").kv("peer", id_).kv("remote", remote_);
        awaitHello();
        asio::post(context_.lobby, [self = shared_from_this()] {
            self->context_.rooms.connect(self->id_, self);
        });
        doRead();
    }

    // Keep-alive pings alone would hold a silent connection open for ever;
    // one that has not said hello by now is not a client.
    void awaitHello() {
        helloTimer_.expires_after(std::chrono::milliseconds(context_.options.helloTimeoutMs));
        helloTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->helloSeen_ || self->gone_) return;
            self->context_.metrics.helloTimeouts++;
            LogLine(LogLevel::Warn, "hello_timeout")
                .kv("peer", self->id_)
                .kv("remote", self->remote_)
                .kv("after_ms", self->context_.options.helloTimeoutMs);
            self->closeAfterWrites("no hello in time");
        });
    }

    void doRead() {
        ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t bytes) {
        if (ec) {
            onGone(ec);
            return;
        }
        context_.metrics.framesIn++;
        context_.metrics.bytesIn += bytes;
        if (!kicked_) inspect(beast::buffers_to_string(buffer_.data()));
        buffer_.consume(buffer_.size());
        doRead();
    }

    void inspect(const std::string& frame) {
        const auto now = Clock::now();
        if (now - windowStart_ >= std::chrono::seconds(1)) {
            windowStart_ = now;
            framesInWindow_ = 0;
        }
        if (++framesInWindow_ > context_.options.maxFramesPerSecond)
            return refuse(RefusedReason::Flood, "more than " + std::to_string(context_.options.maxFramesPerSecond) +
                                                    " frames a second");
        if (!ws_.got_text()) return refuse(RefusedReason::NotText, "frames are JSON text");
        if (frame.size() > context_.options.maxMessageBytes)
            return refuse(RefusedReason::TooLarge, "frame of " + std::to_string(frame.size()) + " bytes is over " +
                                                       std::to_string(context_.options.maxMessageBytes));
        std::string why;
        std::optional<wire::ClientMessage> message = wire::decodeClient(frame, &why);
        if (!message) return refuse(RefusedReason::Malformed, why);
        if (logEnabled(LogLevel::Debug)) LogLine(LogLevel::Debug, "frame").kv("peer", id_).kv("op", wire::kindName(*message));
        if (const auto* hello = std::get_if<wire::Hello>(&*message)) {
            helloSeen_ = true;
            helloTimer_.cancel();
            honourKeepAlive(hello->keepAliveMs);
        } else if (!helloSeen_) {
            return refuse(RefusedReason::BeforeHello, "say hello first");
        }
        asio::post(context_.lobby, [self = shared_from_this(), message = std::move(*message), now] {
            self->context_.rooms.handle(self->id_, message, now);
        });
    }

    // A paused app stays silent; its idle limit is what it asked for, within
    // bounds that keep a dead connection from holding a seat for long.
    void honourKeepAlive(int keepAliveMs) {
        if (keepAliveMs <= 0) return;
        const auto wanted = std::clamp(std::chrono::milliseconds(keepAliveMs), kMinIdle, kMaxIdle);
        websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.idle_timeout = wanted;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
    }

    void refuse(RefusedReason reason, const std::string& why) {
        context_.metrics.refuse(reason);
        ++strikes_;
        LogLine(LogLevel::Warn, "frame_refused")
            .kv("peer", id_)
            .kv("reason", reasonName(reason))
            .kv("strikes", strikes_)
            .kv("why", why);
        queue(std::make_shared<const std::string>(encode(wire::ServerMessage{wire::Error{wire::kOperationInvalid, why}})));
        if (strikes_ >= context_.options.maxStrikes) {
            kicked_ = true;
            context_.metrics.connectionsKicked++;
            LogLine(LogLevel::Warn, "kicked").kv("peer", id_).kv("remote", remote_).kv("strikes", strikes_);
            closeAfterWrites("too many refused frames");
        }
    }

    void queue(std::shared_ptr<const std::string> frame) {
        if (closing_ || gone_) return;
        if (queue_.size() >= context_.options.maxQueuedFrames) {
            // A reader this far behind would hold memory for everyone else.
            context_.metrics.refuse(RefusedReason::SlowReader);
            context_.metrics.connectionsKicked++;
            LogLine(LogLevel::Warn, "slow_reader_dropped").kv("peer", id_).kv("queued", queue_.size());
            closing_ = true;
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(ws_).socket().close(ignored);
            return;
        }
        queue_.push_back(std::move(frame));
        if (queue_.size() == 1) doWrite();
    }

    void doWrite() {
        ws_.text(true);
        ws_.async_write(asio::buffer(*queue_.front()),
                        beast::bind_front_handler(&WebSocketSession::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t bytes) {
        if (ec) return;  // the pending read sees the same fault and cleans up
        context_.metrics.framesOut++;
        context_.metrics.bytesOut += bytes;
        queue_.pop_front();
        if (!queue_.empty()) doWrite();
        else if (!closeReason_.empty()) doClose();
    }

    void closeAfterWrites(const std::string& reason) {
        if (closing_ || gone_) return;
        closeReason_ = reason.empty() ? "closing" : reason;
        if (queue_.empty()) doClose();
    }

    void doClose() {
        if (closing_) return;
        closing_ = true;
        const auto code = context_.stopping ? websocket::close_code::going_away : websocket::close_code::policy_error;
        ws_.async_close(websocket::close_reason(code, closeReason_),
                        [self = shared_from_this()](beast::error_code) {});
    }

    void onGone(beast::error_code ec) {
        if (gone_) return;
        gone_ = true;
        helloTimer_.cancel();  // its handler holds this session, and with it the connection's slot
        const bool clean = ec == websocket::error::closed || (closing_ && ec == asio::error::operation_aborted);
        LogLine(LogLevel::Info, "disconnected")
            .kv("peer", id_)
            .kv("why", clean ? std::string("closed") : ec.message());
        if (ec == websocket::error::message_too_big) context_.metrics.refuse(RefusedReason::TooLarge);
        asio::post(context_.lobby, [self = shared_from_this()] {
            self->context_.rooms.disconnect(self->id_, Clock::now());
        });
    }

    ServerContext& context_;
    std::unique_ptr<ConnectionLimits::Slot> slot_;
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer helloTimer_;
    const PeerId id_;
    std::string remote_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    Clock::time_point windowStart_{};
    int framesInWindow_ = 0;
    int strikes_ = 0;
    bool helloSeen_ = false;
    bool kicked_ = false;
    bool closing_ = false;
    bool gone_ = false;
    std::string closeReason_;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(ServerContext& context, tcp::socket&& socket, std::unique_ptr<ConnectionLimits::Slot> slot)
        : context_(context), slot_(std::move(slot)), stream_(std::move(socket)) {}

    void run() {
        parser_.emplace();
        parser_->body_limit(4096);
        parser_->header_limit(8192);
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
    }

private:
    void onRead(beast::error_code ec, std::size_t) {
        if (ec) return;
        const auto& request = parser_->get();
        std::optional<RefusedUpgrade> refusal;
        if (websocket::is_upgrade(request)) {
            if (context_.stopping) return;
            refusal = checkUpgrade(upgradeRequest(request), context_.options.allowedOrigins);
            if (!refusal) {
                std::make_shared<WebSocketSession>(context_, stream_.release_socket(), std::move(slot_))
                    ->run(parser_->release());
                return;
            }
            noteRefusedUpgrade(*refusal, request);
        }
        context_.metrics.httpRequests++;
        response_.version(request.version());
        response_.keep_alive(false);
        response_.set(http::field::server, "parvanta-server");
        const std::string target(request.target());
        if (refusal == RefusedUpgrade::Origin) {
            response_.result(http::status::forbidden);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "this origin may not open the game's socket\n";
        } else if (refusal == RefusedUpgrade::Path) {
            response_.result(http::status::not_found);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "the game's socket is at " + std::string(wire::kRealtimePath) + "\n";
        } else if (request.method() == http::verb::get && target == "/metrics") {
            response_.result(http::status::ok);
            response_.set(http::field::content_type, "text/plain; version=0.0.4");
            response_.body() = context_.metrics.render();
        } else if (request.method() == http::verb::get && target == "/healthz") {
            response_.result(http::status::ok);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "ok\n";
        } else if (context_.files) {
            useFileReply(context_.files->answer(fileRequest(request)));
        } else {
            response_.result(http::status::not_found);
            response_.set(http::field::content_type, "text/plain");
            response_.body() = "not found\n";
        }
        if (!response_.has_content_length()) response_.prepare_payload();
        LogLine(LogLevel::Debug, "http").kv("target", target).kv("status", response_.result_int());
        http::async_write(stream_, response_, beast::bind_front_handler(&HttpSession::onWrite, shared_from_this()));
    }

    static std::string_view view(beast::string_view text) { return std::string_view(text.data(), text.size()); }

    static UpgradeRequest upgradeRequest(const http::request<http::string_body>& request) {
        const auto origin = request.find(http::field::origin);
        return UpgradeRequest{view(request.target()),
                              origin == request.end() ? std::nullopt : std::optional(view(origin->value())),
                              view(request[http::field::host])};
    }

    // A foreign page knocking is worth a warning; a wrong path is mostly
    // scanners and stale clients, so it stays at debug.
    void noteRefusedUpgrade(RefusedUpgrade why, const http::request<http::string_body>& request) {
        context_.metrics.refuseUpgrade(why);
        beast::error_code ec;
        const std::string remote = stream_.socket().remote_endpoint(ec).address().to_string();
        LogLine line(why == RefusedUpgrade::Origin ? LogLevel::Warn : LogLevel::Debug, "upgrade_refused");
        line.kv("reason", upgradeRefusalName(why)).kv("remote", remote).kv("target", view(request.target()));
        if (why == RefusedUpgrade::Origin) line.kv("origin", view(request[http::field::origin]));
    }

    static FileRequest fileRequest(const http::request<http::string_body>& request) {
        using Method = FileRequest::Method;
        const Method method = request.method() == http::verb::get    ? Method::Get
                              : request.method() == http::verb::head ? Method::Head
                                                                     : Method::Other;
        return FileRequest{method, view(request.target()), view(request[http::field::accept_encoding]),
                           view(request[http::field::if_none_match])};
    }

    // A HEAD reply carries the length a GET would send and no body, so the
    // length is set here rather than taken from the body.
    void useFileReply(FileReply reply) {
        response_.result(static_cast<unsigned>(reply.status));
        for (const auto& [name, value] : reply.headers) response_.set(name, value);
        response_.body() = std::move(reply.body);
        if (reply.status != 304) response_.content_length(reply.contentLength);
    }

    void onWrite(beast::error_code, std::size_t) {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    ServerContext& context_;
    std::unique_ptr<ConnectionLimits::Slot> slot_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
};

}  // namespace

void startHttpSession(ServerContext& context, tcp::socket socket, std::unique_ptr<ConnectionLimits::Slot> slot) {
    std::make_shared<HttpSession>(context, std::move(socket), std::move(slot))->run();
}

}  // namespace parvanta::server
