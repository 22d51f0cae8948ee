/*
 * Turns the callback-driven Session into calls that wait. Each wait runs a private io_context on
 * the caller's thread until its condition holds, the connection ends or a deadline passes. The
 * session's handlers only record what happened in Impl, as flags, a failure text and a queue of
 * frames, and the public calls read that state afterwards. Between calls nothing runs, so a frame
 * or a close is noticed only during a later call.
 */
#include "blocking_client.h"

#include <boost/asio/io_context.hpp>

#include <deque>
#include <stdexcept>

#include "web_socket_session.h"

namespace parvanta::ws {

namespace asio = boost::asio;

struct BlockingClient::Impl {
    asio::io_context io;
    // Declared after io so that it is released first; completions still pending in io can keep the
    // session's core alive until io itself goes.
    std::optional<Session> session;
    std::deque<std::string> received;
    bool opened = false;
    bool closed = false;
    std::string failure;  // why the connection ended before it opened

    // Runs the connection until `done` holds, it closed, or time is up.
    template <class Done>
    void runUntil(Done done, std::chrono::steady_clock::time_point deadline) {
        while (!done() && !closed && std::chrono::steady_clock::now() < deadline) {
            // An io_context that runs out of work stops itself, and a stopped one returns from
            // run_one_until at once, so it must be restarted before later work can run.
            if (io.stopped()) io.restart();
            io.run_one_until(deadline);
        }
    }
    void pump(std::chrono::milliseconds timeout) {
        runUntil([this] { return !received.empty(); }, std::chrono::steady_clock::now() + timeout);
    }
    void write(const std::string& bytes, bool binary) {
        if (!session || closed) return;
        session->send(bytes, binary);
        // Written once nothing waits: a send blocks as a plain socket write does.
        runUntil([this] { return !session->writing() && session->queuedFrames() == 0; },
                 std::chrono::steady_clock::time_point::max());
    }
};

BlockingClient::BlockingClient() : impl_(std::make_unique<Impl>()) {}

BlockingClient::~BlockingClient() {
    if (impl_->session && !impl_->closed) impl_->session->abort();
}

void BlockingClient::connect(const std::string& host, std::uint16_t port, const std::string& target,
                             const std::string& origin, const std::string& sourceAddress) {
    SessionSettings settings;
    settings.host = host + ":" + std::to_string(port);
    settings.path = target;
    settings.origin = origin;
    Impl& impl = *impl_;
    Session::Handlers handlers;
    // The handlers hold a plain reference to Impl, which lives on the heap at a fixed address; the
    // destructor's abort() still runs ended while Impl is alive.
    handlers.opened = [&impl] { impl.opened = true; };
    handlers.frame = [&impl](std::string frame) { impl.received.push_back(std::move(frame)); };
    handlers.ended = [&impl](const SessionEnd& end) {
        impl.closed = true;
        if (!impl.opened) impl.failure = end.error ? end.error.message() : "closed before the upgrade";
    };
    impl.session.emplace(impl.io.get_executor(), std::move(settings), std::move(handlers));
    if (sourceAddress.empty()) {
        impl.session->connect(host, std::to_string(port));
    } else {
        const asio::ip::address local = asio::ip::make_address(sourceAddress);
        asio::ip::tcp::socket& socket = impl.session->socket();
        socket.open(local.is_v4() ? asio::ip::tcp::v4() : asio::ip::tcp::v6());
        // Port 0 lets the system choose the local port. The connect below takes an endpoint, not a
        // name, because connecting over a list of resolved addresses reopens the socket for each
        // one and would lose this binding.
        socket.bind(asio::ip::tcp::endpoint(local, 0));
        impl.session->connect(asio::ip::tcp::endpoint(asio::ip::make_address(host), port));
    }
    impl.runUntil([&impl] { return impl.opened; }, std::chrono::steady_clock::time_point::max());
    if (!impl.opened) throw std::runtime_error("cannot open ws://" + host + ":" + std::to_string(port) + target + ": " + impl.failure);
}

void BlockingClient::sendText(const std::string& frame) { impl_->write(frame, false); }
void BlockingClient::sendBinary(const std::string& bytes) { impl_->write(bytes, true); }

std::optional<std::string> BlockingClient::nextText(std::chrono::milliseconds timeout) {
    // Frames that came before the end are still handed out, oldest first, after the connection has
    // closed.
    impl_->pump(timeout);
    if (impl_->received.empty()) return std::nullopt;
    std::string frame = std::move(impl_->received.front());
    impl_->received.pop_front();
    return frame;
}

std::optional<wire::ServerMessage> BlockingClient::next(std::chrono::milliseconds timeout) {
    const std::optional<std::string> frame = nextText(timeout);
    if (!frame) return std::nullopt;
    std::string error;
    std::optional<wire::ServerMessage> message = wire::decodeServer(*frame, &error);
    if (!message) throw std::runtime_error("server sent a frame the codec refuses: " + error + ": " + *frame);
    return message;
}

bool BlockingClient::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl_->closed && std::chrono::steady_clock::now() < deadline) {
        // pump() returns at once while a frame is queued, so a leftover frame would keep the close
        // from ever being read. Frames that arrive during this wait are therefore discarded.
        impl_->received.clear();
        impl_->pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    }
    return impl_->closed;
}

void BlockingClient::close() {
    Impl& impl = *impl_;
    if (!impl.session || impl.closed) return;
    impl.session->close();
    // The close frame leaves with the handlers ready now; the answer waits.
    if (impl.io.stopped()) impl.io.restart();
    impl.io.poll();
}

bool BlockingClient::isOpen() const { return !impl_->closed; }

void BlockingClient::greet(const std::string& userId, const std::string& nick) {
    send(wire::Hello{wire::kProtocolVersion, userId, nick, "1", {}});
    if (!waitFor<wire::Welcome>()) throw std::runtime_error("no welcome for " + userId);
}

}  // namespace parvanta::ws
