/*
 * Makes one blocking GET on a connection of its own and folds every failure it is told of into an
 * empty result.
 */
#include "social_http_get.h"

#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>

namespace parvanta::crashcheck {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// The calls that take `ec` report errors there instead of throwing. A caller cannot tell a refused
// connection from a status other than 200: both give nothing.
std::optional<std::string> httpBody(std::uint16_t port, const std::string& target, const std::string& authorization) {
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return std::nullopt;
    // 11 is Beast's way to write HTTP/1.1.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::authorization, authorization);
    stream.expires_after(std::chrono::seconds(5));
    http::write(stream, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    // A failed write skips the read and leaves its error for the check below.
    if (!ec) http::read(stream, buffer, response, ec);
    if (ec || response.result() != http::status::ok) return std::nullopt;
    return response.body();
}

}  // namespace parvanta::crashcheck
