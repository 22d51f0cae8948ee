// A blocking WebSocket client of parvanta-server, for tests and tools that
// wait for answers: connect, send frames (typed or raw), and wait for what
// the server sends, with time limits. It is a Session on an io_context of
// its own that runs only inside its calls; frames are read in the
// background of each wait, so nothing is missed between calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wire/realtime_codec.h"

namespace parvanta::ws {

using namespace std::chrono_literals;

class BlockingClient {
public:
    BlockingClient();
    // Drops the connection without a close handshake, as a vanished client does.
    ~BlockingClient();
    BlockingClient(const BlockingClient&) = delete;
    BlockingClient& operator=(const BlockingClient&) = delete;

    // Throws std::runtime_error when the connection or the upgrade fails.
    // With an `origin` the upgrade is sent as a browser on that page sends it;
    // with a `sourceAddress` (a numeric address of this host) the connection
    // leaves from it, and `host` must be numeric too.
    void connect(const std::string& host, std::uint16_t port, const std::string& target, const std::string& origin = {},
                 const std::string& sourceAddress = {});
    // Both return once the frame is written (or the connection failed).
    void sendText(const std::string& frame);
    void sendBinary(const std::string& bytes);
    void send(const wire::ClientMessage& message) { sendText(wire::encode(message)); }

    // The next frame, or nothing if none came in time or the connection closed.
    std::optional<std::string> nextText(std::chrono::milliseconds timeout = 3s);
    // Throws std::runtime_error for a frame the codec refuses.
    std::optional<wire::ServerMessage> next(std::chrono::milliseconds timeout = 3s);
    // Skips other kinds until a T arrives.
    template <class T>
    std::optional<T> waitFor(std::chrono::milliseconds timeout = 3s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            std::optional<wire::ServerMessage> m = next(left);
            if (!m) return std::nullopt;
            if (T* hit = std::get_if<T>(&*m)) return std::move(*hit);
        }
    }
    // Starts the close handshake (1000, as a client leaving sends it) and
    // returns once the close frame is written; the server's answer is read
    // in later waits, as a client busy elsewhere reads it.
    void close();
    // True once the server has closed the connection (within the time).
    bool closedWithin(std::chrono::milliseconds timeout);
    bool isOpen() const;

    // Hello, then Welcome; throws std::runtime_error when the server does not welcome.
    void greet(const std::string& userId, const std::string& nick);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace parvanta::ws
