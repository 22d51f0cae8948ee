// Where a load client's connection comes from. Every connection to one
// server address and port from one source address needs its own ephemeral
// port (about 28 000 of them), so clients of a loopback server are spread
// over 127.0.0.2, 127.0.0.3, ... and bind before they connect. The port is
// still chosen at connect time (IP_BIND_ADDRESS_NO_PORT), from the whole
// four-tuple.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/ip/tcp.hpp>

namespace parvanta::load {

constexpr int kLoopbackSources = 16;

// Opens the socket for target, bound to client's loopback source address
// when target is on IPv4 loopback.
inline boost::system::error_code openFrom(boost::asio::ip::tcp::socket& socket,
                                          const boost::asio::ip::tcp::endpoint& target, int client) {
    boost::system::error_code error;
    socket.open(target.protocol(), error);
    if (error || !target.address().is_v4() || !target.address().is_loopback()) return error;
    const int one = 1;
    ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    const auto source = boost::asio::ip::address_v4(0x7f000002u + static_cast<unsigned>(client % kLoopbackSources));
    socket.bind(boost::asio::ip::tcp::endpoint(source, 0), error);
    return error;
}

}  // namespace parvanta::load
