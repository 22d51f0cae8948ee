// What the network tests use to talk to a live server: the blocking
// WebSocket client of net/ws on loopback, plain HTTP requests and /metrics
// samples. Boost stays inside ws_client.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "net/ws/blocking_client.h"
#include "wire/realtime_codec.h"

namespace parvanta::testing {

using namespace std::chrono_literals;

// The blocking client of net/ws, on loopback.
class WsClient : public ws::BlockingClient {
public:
    // Throws std::runtime_error when the handshake fails. With an `origin`
    // the upgrade is sent as a browser on that page sends it.
    void connect(std::uint16_t port, const std::string& target = std::string(wire::kRealtimePath),
                 const std::string& origin = {}) {
        BlockingClient::connect("127.0.0.1", port, target, origin);
    }
    // From `source`, a numeric address of this host (127.0.0.0/8 is all
    // loopback), to the server at `host`.
    void connectFrom(const std::string& source, std::uint16_t port, const std::string& host = "127.0.0.1") {
        BlockingClient::connect(host, port, std::string(wire::kRealtimePath), {}, source);
    }
};

// A connection to the server on `port` that has said hello as this user.
std::unique_ptr<WsClient> greetedClient(std::uint16_t port, const std::string& userId, const std::string& nick);

// The same, leaving from `source` to the server at `host` (see connectFrom).
std::unique_ptr<WsClient> greetedClientFrom(const std::string& source, std::uint16_t port, const std::string& userId,
                                            const std::string& nick, const std::string& host = "127.0.0.1");

// Creates a room named `name` (empty: the server names it) and leaves it,
// so a room with an empty-room lifetime stays behind; the refusal, if any.
std::optional<wire::OpFailed> createAndLeave(WsClient& c, const std::string& name, const RoomOptions& options);

// Seats `members` in one room named `name` of `maxPlayers`: the first
// creates it, the others join; false (with a test failure) if any is not
// seated.
bool seatTogether(const std::string& name, int maxPlayers, std::initializer_list<WsClient*> members);

// One plain HTTP GET on loopback: the status line and body.
struct HttpResult {
    int status = 0;
    std::string body;
};
// With an `authorization`, it goes as that header's value.
HttpResult httpGet(std::uint16_t port, const std::string& target, const std::string& authorization = {});
// The HTTP status a WebSocket upgrade to `target` gets (101: taken), sent
// with that Origin header (empty: none, as native clients send it).
int upgradeStatus(std::uint16_t port, const std::string& target, const std::string& origin);

// One sample of /metrics, such as `parvanta_rooms` or
// `parvanta_closes_total{kind="abrupt"}`, polled until `wanted` holds for it
// or the time runs out (the last value read, or nothing, is then reported).
bool metricHoldsWithin(std::uint16_t port, const std::string& sample, const std::function<bool(long long)>& wanted,
                       std::chrono::milliseconds timeout = 5s);

}  // namespace parvanta::testing
