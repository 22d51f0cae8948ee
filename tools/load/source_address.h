// Where a load client's connection comes from. Every connection to one
// server address and port from one source address needs its own ephemeral
// port (about 28 000 of them), and parvanta-server caps the connections and
// rooms of one address and of one /24 network, so the measured clients of a
// loopback server are spread over 127.1.0.2, 127.1.1.2, ... (--sources of
// them, each in a /24 of its own) and bind before they connect; the flooders
// come from an address of their own (127.0.0.200), so that the caps fall on
// them alone. The port is still chosen at connect time
// (IP_BIND_ADDRESS_NO_PORT), from the whole four-tuple.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/ip/tcp.hpp>

namespace parvanta::load {

// The measured client's source address among `sources` loopback ones,
// 127.1.k.2: one per /24, at most 250 of them.
inline boost::asio::ip::address_v4 measuredSource(int client, int sources) {
    return boost::asio::ip::address_v4(0x7f010002u + (static_cast<unsigned>(client % sources) << 8));
}

// Opens the socket for target, bound to `source` when target is on IPv4
// loopback (elsewhere the system picks the source).
inline boost::system::error_code openFrom(boost::asio::ip::tcp::socket& socket,
                                          const boost::asio::ip::tcp::endpoint& target,
                                          const boost::asio::ip::address_v4& source) {
    boost::system::error_code error;
    socket.open(target.protocol(), error);
    if (error || !target.address().is_v4() || !target.address().is_loopback()) return error;
    const int one = 1;
    ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    socket.bind(boost::asio::ip::tcp::endpoint(source, 0), error);
    return error;
}

}  // namespace parvanta::load
