// One BeastConnection per open(): a WebSocket session (net/ws) on the
// connection's strand, reporting to the transport's inbox.
#include "beast_transport.h"

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "net/ws/web_socket_session.h"
#include "network_thread_core.h"
#include "wire/realtime_codec.h"

namespace parvanta {

namespace asio = boost::asio;

namespace {

// Carries frames between callers of BeastTransport and a WebSocket session that runs on a strand
// of the network thread's io context. Calls to open, send and close hold the transport's mutex and
// post their work to that strand, so the session is never called from the caller's thread. Its
// events come back through a shared TransportInbox, which poll() empties. The inbox also counts
// frames on their way out, from send() until they are written or given up. A new open() detaches
// the previous connection, since both would report to the same inbox.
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
    // With no slash, npos as the length takes all of `rest`; the host below relies on the same for
    // a missing colon.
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

// Held by shared_ptr from the transport and its connections, so a session that ends after the
// transport is gone can still update it. The mutex guards `events` only; `queuedFrames` is atomic
// and read without it.
struct TransportInbox {
    std::mutex mutex;
    std::vector<TransportEvent> events;
    std::atomic<std::size_t> queuedFrames{0};

    void push(TransportEvent::Kind kind, std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(TransportEvent{kind, std::move(text)});
    }
};

namespace {

// The reason a Closed event gives, from how the session ended.
std::string closedBecause(const ws::SessionEnd& end, const WebSocketAddress& address) {
    using Cause = ws::SessionEnd::Cause;
    using Stage = ws::SessionEnd::Stage;
    // Only Cause::Failed leaves this switch; the stage the session had reached then words the
    // reason.
    switch (end.cause) {
        case Cause::ClosedByClient: return "closed by the client";
        case Cause::ClosedByPeer: return "closed by the server" + (end.closeReason.empty() ? std::string() : ": " + end.closeReason);
        case Cause::QueueFull:
            return "more than " + std::to_string(BeastTransport::kMaxQueuedFrames) + " frames wait to be written";
        case Cause::WriteFailed: return "write failed: " + end.error.message();
        case Cause::Failed: break;
    }
    switch (end.stage) {
        case Stage::Resolving: return "cannot resolve " + address.host + ": " + end.error.message();
        case Stage::Connecting: return "cannot connect to " + address.host + ":" + address.port + ": " + end.error.message();
        case Stage::Upgrading: return "handshake failed: " + end.error.message();
        case Stage::Open: break;
    }
    return "read failed: " + end.error.message();
}

ws::SessionSettings sessionSettings(const WebSocketAddress& address) {
    ws::SessionSettings settings;
    // Always includes the port, as in "h:80", even where the URL left it out. The host and port to
    // connect to are passed separately in start().
    settings.host = address.host + ":" + address.port;
    settings.path = address.path;
    settings.noDelay = true;
    settings.connectTimeout = kConnectTimeout;
    settings.idleTimeout = kIdleTimeout;
    settings.maxIncomingFrame = kMaxIncomingFrame;
    settings.maxQueuedFrames = BeastTransport::kMaxQueuedFrames;
    return settings;
}

// What the session's handlers report to. It does not hold the session, so
// a session that never ends (its network thread stopped first) holds
// nothing of the transport's.
struct ConnectionReports {
    std::shared_ptr<TransportInbox> inbox;
    WebSocketAddress address;
    // Not atomic: send() raises it on the strand, so the session's handlers must run there too.
    std::size_t inSession = 0;  // frames the session holds, counted in queuedFrames
    // Atomic because detach() sets it on the caller's thread while report() reads it on the
    // strand.
    std::atomic<bool> detached{false};

    void report(TransportEvent::Kind kind, std::string text) {
        if (!detached) inbox->push(kind, std::move(text));
    }
};

ws::Session::Handlers reportingTo(const std::shared_ptr<ConnectionReports>& reports) {
    ws::Session::Handlers handlers;
    handlers.opened = [reports] { reports->report(TransportEvent::Kind::Opened, {}); };
    handlers.frame = [reports](std::string frame) { reports->report(TransportEvent::Kind::Message, std::move(frame)); };
    handlers.written = [reports](const boost::system::error_code& error) {
        // A failed write keeps its frame counted; `ended` settles it with the rest. If one of
        // three frames was written, `ended` takes off the other two.
        if (error) return;
        reports->inSession--;
        reports->inbox->queuedFrames--;
    };
    handlers.ended = [reports](const ws::SessionEnd& end) {
        // Reads the count and zeroes it in one step, so nothing is subtracted twice. It comes
        // before the report, so whoever polls Closed no longer finds these frames in
        // pendingFrames().
        reports->inbox->queuedFrames -= std::exchange(reports->inSession, 0);
        reports->report(TransportEvent::Kind::Closed, closedBecause(end, reports->address));
    };
    return handlers;
}

}  // namespace

// One open(): a session on its own strand, whose events land in the inbox.
class BeastConnection : public std::enable_shared_from_this<BeastConnection> {
public:
    BeastConnection(asio::io_context& io, std::shared_ptr<TransportInbox> inbox, WebSocketAddress address)
        : reports_(std::make_shared<ConnectionReports>()), strand_(asio::make_strand(io)) {
        reports_->inbox = std::move(inbox);
        reports_->address = std::move(address);
    }

    // Apart from the constructor because shared_from_this() works only once a shared_ptr owns the
    // object. The strand runs posts in order, so the session exists before any later send() or
    // close() reaches it.
    void start() {
        asio::post(strand_, [self = shared_from_this()] {
            const WebSocketAddress& address = self->reports_->address;
            self->session_.emplace(self->strand_, sessionSettings(address), reportingTo(self->reports_));
            self->session_->connect(address.host, address.port);
        });
    }

    void send(std::string frame) {
        // Counted on the caller's thread, so pendingFrames() includes the frame before the strand
        // gets to it. A session that takes no frames has the count undone below, and the frame is
        // dropped.
        reports_->inbox->queuedFrames++;
        asio::post(strand_, [self = shared_from_this(), frame = std::move(frame)]() mutable {
            if (!self->session_ || !self->session_->acceptsFrames()) {
                self->reports_->inbox->queuedFrames--;
                return;
            }
            // Raised before the call, so a handler that runs inside it finds the frame counted and
            // cannot take the unsigned count below zero.
            self->reports_->inSession++;
            self->session_->send(std::move(frame));
        });
    }

    void close() {
        asio::post(strand_, [self = shared_from_this()] {
            if (self->session_) self->session_->close();
        });
    }

    // A newer open() took over: this one reports nothing more.
    void detach() {
        // Set before close(), so that the Closed event this close leads to is not reported.
        reports_->detached = true;
        close();
    }

private:
    std::shared_ptr<ConnectionReports> reports_;
    asio::strand<asio::io_context::executor_type> strand_;
    // Empty until the work posted by start() has run.
    std::optional<ws::Session> session_;
};

BeastTransport::BeastTransport(NetworkThread& thread)
    : core_(thread.core()), inbox_(std::make_shared<TransportInbox>()) {}

// core_ is taken from ownThread_, so the class must declare ownThread_ first: members are
// initialised in declaration order.
BeastTransport::BeastTransport()
    : ownThread_(std::make_unique<NetworkThread>()), core_(ownThread_->core()), inbox_(std::make_shared<TransportInbox>()) {}

// Does not wait for the session to end; the posted close holds its own reference to the
// connection.
BeastTransport::~BeastTransport() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->detach();
    connection_.reset();
}

void BeastTransport::open(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Done before the address is parsed, so a bad URL also ends the current connection. The caller
    // learns of it from a Closed event in poll().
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
    // With no connection the frame is dropped without being counted or reported.
    if (connection_) connection_->send(frame);
}

void BeastTransport::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_) connection_->close();
}

std::vector<TransportEvent> BeastTransport::poll() {
    std::vector<TransportEvent> events;
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    // The swap keeps the lock short and hands each event out once, in the order pushed.
    events.swap(inbox_->events);
    return events;
}

// A snapshot that may still include frames of a detached connection, as it shares the inbox.
std::size_t BeastTransport::pendingFrames() const { return inbox_->queuedFrames.load(); }

}  // namespace parvanta
