/*
 * Helpers with which tests drive a running server: plain HTTP requests, a bare WebSocket upgrade,
 * clients that have said hello, rooms, and polling of a metric. The HTTP functions open a
 * connection of their own for each call and keep nothing afterwards. The room helpers work on
 * clients the caller has already connected, and wait for the reply to each request before sending
 * the next. createAndLeave(), seatTogether() and metricHoldsWithin() can also record a GoogleTest
 * failure themselves.
 */
#include "network/support/ws_client.h"

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <stdexcept>

namespace parvanta::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

HttpResult httpGet(std::uint16_t port, const std::string& target, const std::string& authorization) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    tcp::resolver resolver(io);
    stream.connect(resolver.resolve("127.0.0.1", std::to_string(port)));
    // Beast writes the HTTP version as a number, 11 for HTTP/1.1.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!authorization.empty()) request.set(http::field::authorization, authorization);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    // A server that accepted but never answers fails the request, not the run.
    stream.expires_after(std::chrono::seconds(5));
    beast::error_code failed;
    // The stream's time limit acts on asynchronous operations only, which is why a single request
    // is done with handlers. The read is started from the write's handler, so it happens only
    // after the request has gone out.
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
        if (ec) failed = ec;
        else http::async_read(stream, buffer, response, [&](beast::error_code read, std::size_t) { failed = read; });
    });
    // Blocks until both handlers are through, so the locals they capture by reference outlive
    // them.
    io.run();
    if (failed == beast::error::timeout) throw std::runtime_error("no answer to GET " + target + " in 5 s");
    return HttpResult{static_cast<int>(response.result_int()), response.body()};
}

int upgradeStatus(std::uint16_t port, const std::string& target, const std::string& origin) {
    asio::io_context io;
    tcp::socket socket(io);
    tcp::resolver resolver(io);
    asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    // A fixed key is enough here, because the server's reply to it is not checked.
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    if (!origin.empty()) request.set(http::field::origin, origin);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> response;
    response.skip(true);  // a 101 has no body, and the socket stays open
    beast::error_code ec;
    http::read_header(socket, buffer, response, ec);
    // 0 is no HTTP status, so it tells a connection that ended without a readable response header
    // from a refusal such as 403.
    return ec ? 0 : static_cast<int>(response.get().result_int());
}

std::unique_ptr<WsClient> greetedClient(std::uint16_t port, const std::string& userId, const std::string& nick) {
    auto c = std::make_unique<WsClient>();
    // The hello travels over the connection, so connecting comes first. If either call throws, the
    // unique_ptr frees the client.
    c->connect(port);
    c->greet(userId, nick);
    return c;
}

std::unique_ptr<WsClient> greetedClientFrom(const std::string& source, std::uint16_t port, const std::string& userId,
                                            const std::string& nick, const std::string& host) {
    auto c = std::make_unique<WsClient>();
    c->connectFrom(source, port, host);
    c->greet(userId, nick);
    return c;
}

std::optional<wire::OpFailed> createAndLeave(WsClient& c, const std::string& name, const RoomOptions& options) {
    c.send(wire::CreateRoom{name, options});
    const auto answer = c.next();
    // Silence is turned into a failure with its own text, so the caller has one kind of refusal to
    // look at. An answer other than OpFailed counts as created.
    if (!answer) return wire::OpFailed{wire::FailedOp::Create, 0, "no answer"};
    if (const auto* failed = std::get_if<wire::OpFailed>(&*answer)) return *failed;
    c.send(wire::LeaveRoom{false});
    // Waiting for the confirmation means the client is out of the room before the caller uses it
    // again.
    EXPECT_TRUE(c.waitFor<wire::LeftRoom>());
    return std::nullopt;
}

bool seatTogether(const std::string& name, int maxPlayers, std::initializer_list<WsClient*> members) {
    RoomOptions options;
    options.maxPlayers = maxPlayers;
    bool first = true;
    // Each member is seated before the next one sends, because a join needs the room to exist.
    // With three members that makes one CreateRoom and then two JoinRoom, and the first one not
    // seated ends the loop.
    for (WsClient* c : members) {
        if (first) c->send(wire::CreateRoom{name, options});
        else c->send(wire::JoinRoom{name});
        first = false;
        if (!c->waitFor<wire::Joined>()) {
            ADD_FAILURE() << "not seated in " << name;
            return false;
        }
    }
    return true;
}

bool metricHoldsWithin(std::uint16_t port, const std::string& sample, const std::function<bool(long long)>& wanted,
                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Keeps the latest value read, so a scrape that fails afterwards does not erase what the
    // failure message can report.
    std::optional<long long> last;
    for (;;) {
        try {
            // The added newline lets a sample on the very first line match the search, which
            // accepts a name only at the start of a line. The space after the name keeps
            // "parvanta_rooms" from matching a longer name that begins the same way.
            const std::string text = "\n" + httpGet(port, "/metrics").body;
            const auto at = text.find("\n" + sample + " ");
            // Skips the newline, the name and the space: "parvanta_rooms" has 14 characters, so
            // the number starts 16 after the match.
            if (at != std::string::npos) last = std::stoll(text.substr(at + sample.size() + 2));
            if (last && wanted(*last)) return true;
        } catch (const std::exception&) {
            // The scrape may meet a connection cap for a moment: ask again.
        }
        // Checked after the attempt, so even a timeout of zero scrapes once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << sample << (last ? " stayed at " + std::to_string(*last) : std::string(" not in /metrics"));
    return false;
}

}  // namespace parvanta::testing
