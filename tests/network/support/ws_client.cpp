#include "network/support/ws_client.h"

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <stdexcept>

namespace parvanta::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;
    std::deque<std::string> received;
    bool reading = false;
    bool closed = false;

    void startRead() {
        if (reading || closed) return;
        reading = true;
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            reading = false;
            if (ec) {
                closed = true;
                return;
            }
            received.push_back(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            startRead();
        });
    }

    // Runs the background read until a frame is there, the stream closed, or time is up.
    void pump(std::chrono::milliseconds timeout) {
        startRead();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (received.empty() && !closed && std::chrono::steady_clock::now() < deadline) {
            if (io.stopped()) io.restart();
            io.run_one_until(deadline);
        }
    }
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {}
WsClient::~WsClient() {
    if (impl_ && impl_->ws.is_open() && !impl_->closed) {
        beast::error_code ignored;
        impl_->ws.next_layer().close(ignored);
    }
}

void WsClient::connect(std::uint16_t port, const std::string& target, const std::string& origin) {
    tcp::resolver resolver(impl_->io);
    asio::connect(impl_->ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    if (!origin.empty())
        impl_->ws.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    impl_->ws.handshake("127.0.0.1:" + std::to_string(port), target);
    impl_->ws.text(true);
}

void WsClient::sendText(const std::string& frame) {
    beast::error_code ec;
    impl_->ws.text(true);
    impl_->ws.write(asio::buffer(frame), ec);
    if (ec) impl_->closed = true;
}

void WsClient::sendBinary(const std::string& bytes) {
    beast::error_code ec;
    impl_->ws.binary(true);
    impl_->ws.write(asio::buffer(bytes), ec);
    impl_->ws.text(true);
    if (ec) impl_->closed = true;
}

std::optional<std::string> WsClient::nextText(std::chrono::milliseconds timeout) {
    impl_->pump(timeout);
    if (impl_->received.empty()) return std::nullopt;
    std::string frame = std::move(impl_->received.front());
    impl_->received.pop_front();
    return frame;
}

std::optional<wire::ServerMessage> WsClient::next(std::chrono::milliseconds timeout) {
    const std::optional<std::string> frame = nextText(timeout);
    if (!frame) return std::nullopt;
    std::string error;
    std::optional<wire::ServerMessage> message = wire::decodeServer(*frame, &error);
    if (!message) throw std::runtime_error("server sent a frame the codec refuses: " + error + ": " + *frame);
    return message;
}

bool WsClient::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl_->closed && std::chrono::steady_clock::now() < deadline) {
        impl_->received.clear();
        impl_->pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    }
    return impl_->closed;
}

bool WsClient::isOpen() const { return !impl_->closed; }

void WsClient::greet(const std::string& userId, const std::string& nick) {
    send(wire::Hello{wire::kProtocolVersion, userId, nick, "1", {}});
    if (!waitFor<wire::Welcome>()) throw std::runtime_error("no welcome for " + userId);
}

HttpResult httpGet(std::uint16_t port, const std::string& target) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    tcp::resolver resolver(io);
    stream.connect(resolver.resolve("127.0.0.1", std::to_string(port)));
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    // A server that accepted but never answers fails the request, not the run.
    stream.expires_after(std::chrono::seconds(5));
    beast::error_code failed;
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
        if (ec) failed = ec;
        else http::async_read(stream, buffer, response, [&](beast::error_code read, std::size_t) { failed = read; });
    });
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
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    if (!origin.empty()) request.set(http::field::origin, origin);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> response;
    response.skip(true);  // a 101 has no body, and the socket stays open
    beast::error_code ec;
    http::read_header(socket, buffer, response, ec);
    return ec ? 0 : static_cast<int>(response.get().result_int());
}

std::unique_ptr<WsClient> greetedClient(std::uint16_t port, const std::string& userId, const std::string& nick) {
    auto c = std::make_unique<WsClient>();
    c->connect(port);
    c->greet(userId, nick);
    return c;
}

bool metricHoldsWithin(std::uint16_t port, const std::string& sample, const std::function<bool(long long)>& wanted,
                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<long long> last;
    for (;;) {
        try {
            const std::string text = "\n" + httpGet(port, "/metrics").body;
            const auto at = text.find("\n" + sample + " ");
            if (at != std::string::npos) last = std::stoll(text.substr(at + sample.size() + 2));
            if (last && wanted(*last)) return true;
        } catch (const std::exception&) {
            // The scrape may meet a connection cap for a moment: ask again.
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << sample << (last ? " stayed at " + std::to_string(*last) : std::string(" not in /metrics"));
    return false;
}

}  // namespace parvanta::testing
