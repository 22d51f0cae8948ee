// One client WebSocket over TCP, asynchronous, on the executor it is given:
// connect (to an address or a resolved name), upgrade, then a read loop that
// hands every frame to its handler and a write queue with one write in
// flight. The game's transport, the load tool's clients and the tests'
// blocking client are all this session with other settings. It ends once,
// with a SessionEnd saying where and why; the handlers are then dropped, so
// a handler may hold its owner.
//
// Every member is called on the session's executor (post to it from other
// threads). Beast stays inside web_socket_session.cpp.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace parvanta::ws {

struct SessionSettings {
    std::string host;  // the upgrade's Host header: "host:port"
    std::string path;  // the upgrade's target, e.g. "/ws"
    std::string origin;  // sent as Origin when not empty, as a page in a browser sends it
    bool noDelay = false;  // tiny frames leave at once rather than wait for an acknowledgement (Nagle)
    std::optional<std::chrono::seconds> connectTimeout;  // none: as long as TCP takes
    // Beast's client timeouts with this idle time and keep-alive pings:
    // with no frame for that long the stream pings, and a peer silent for
    // the whole of it is gone. None: no timeouts at all.
    std::optional<std::chrono::seconds> idleTimeout;
    std::optional<std::size_t> maxIncomingFrame;  // 0: no limit; none: Beast's default
    std::size_t maxQueuedFrames = 0;  // frames waiting beyond it end the session; 0: no limit
    bool endOnWriteError = true;  // false: a failed write is only reported (the read loop sees the end)
};

struct SessionEnd {
    enum class Stage { Resolving, Connecting, Upgrading, Open };
    enum class Cause {
        ClosedByClient,  // close() or abort()
        ClosedByPeer,    // a close frame came: closeCode, closeReason
        Failed,          // error says what (while open: a read)
        WriteFailed,     // a write, with endOnWriteError
        QueueFull,       // more than maxQueuedFrames waited
    };
    Stage stage;
    Cause cause;
    boost::system::error_code error;
    int closeCode = 0;
    std::string closeReason;
};

class Session {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(std::string frame)> frame;
        std::function<void(const boost::system::error_code& error)> written;  // after each write
        std::function<void(const SessionEnd& end)> ended;
    };

    Session(const boost::asio::any_io_executor& executor, SessionSettings settings, Handlers handlers);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The socket before connect(), to bind a source address.
    boost::asio::ip::tcp::socket& socket();
    void connect(const boost::asio::ip::tcp::endpoint& peer);
    void connect(const std::string& host, const std::string& port);  // resolves first

    // Queued; written in order once the upgrade is done.
    void send(std::string frame, bool binary = false);
    std::size_t queuedFrames() const;
    bool writing() const;
    bool isOpen() const;
    // False once closing or ended: a frame sent then is dropped.
    bool acceptsFrames() const;

    // What is queued still leaves, then the close handshake; while still
    // connecting or upgrading, cuts that short.
    void close();
    // Drops the connection at once, with no close handshake.
    void abort();

private:
    struct Core;  // web_socket_session.cpp
    std::shared_ptr<Core> core_;
};

}  // namespace parvanta::ws
