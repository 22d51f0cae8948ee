// A small blocking WebSocket client for network tests: connect, send frames
// (typed or raw), and wait for what the server sends, with time limits.
// Frames arrive in the background of each wait, so nothing is missed between
// calls. Boost stays inside ws_client.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "wire/realtime_codec.h"

namespace parvanta::testing {

using namespace std::chrono_literals;

class WsClient {
public:
    WsClient();
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Throws std::runtime_error when the handshake fails. With an `origin`
    // the upgrade is sent as a browser on that page sends it.
    void connect(std::uint16_t port, const std::string& target = std::string(wire::kRealtimePath),
                 const std::string& origin = {});
    void sendText(const std::string& frame);
    void sendBinary(const std::string& bytes);
    void send(const wire::ClientMessage& message) { sendText(wire::encode(message)); }

    // The next frame, or nothing if none came in time or the connection closed.
    std::optional<std::string> nextText(std::chrono::milliseconds timeout = 3s);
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
    // True once the server has closed the connection (within the time).
    bool closedWithin(std::chrono::milliseconds timeout);
    bool isOpen() const;

    // Hello, then Welcome; throws when the server does not welcome.
    void greet(const std::string& userId, const std::string& nick);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A connection to the server on `port` that has said hello as this user.
std::unique_ptr<WsClient> greetedClient(std::uint16_t port, const std::string& userId, const std::string& nick);

// One plain HTTP GET on loopback: the status line and body.
struct HttpResult {
    int status = 0;
    std::string body;
};
HttpResult httpGet(std::uint16_t port, const std::string& target);
// The HTTP status a WebSocket upgrade to `target` gets (101: taken), sent
// with that Origin header (empty: none, as native clients send it).
int upgradeStatus(std::uint16_t port, const std::string& target, const std::string& origin);

// One sample of /metrics, such as `parvanta_rooms` or
// `parvanta_closes_total{kind="abrupt"}`, polled until `wanted` holds for it
// or the time runs out (the last value read, or nothing, is then reported).
bool metricHoldsWithin(std::uint16_t port, const std::string& sample, const std::function<bool(long long)>& wanted,
                       std::chrono::milliseconds timeout = 5s);

}  // namespace parvanta::testing
