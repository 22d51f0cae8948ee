/*
 * Turns a remote address given as text into the address in one spelling and the network it lies
 * in. IPv4 is tried first, then IPv6, whose mapped form goes back to the IPv4 path. Text that
 * parses as neither comes back unchanged in both fields.
 */
#include "network_prefix.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace parvanta::server {

namespace {

NetworkOrigin ipv4Origin(const unsigned char* bytes) {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, bytes, text, sizeof text);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%u.%u.%u.0/24", bytes[0], bytes[1], bytes[2]);
    return NetworkOrigin{text, prefix};
}

}  // namespace

NetworkOrigin networkOriginOf(std::string_view address) {
    NetworkOrigin origin{std::string(address), std::string(address)};
    const std::string text(address);
    unsigned char bytes[16];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return ipv4Origin(bytes);
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return origin;
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, kMapped, sizeof kMapped) == 0) return ipv4Origin(bytes + 12);
    // The last 8 bytes stay zero, so 2001:db8:1:2:3::9 gets the prefix 2001:db8:1:2::/64.
    unsigned char network[16] = {};
    std::memcpy(network, bytes, 8);
    char prefix[INET6_ADDRSTRLEN + 4];
    inet_ntop(AF_INET6, network, prefix, INET6_ADDRSTRLEN);
    origin.prefix = std::string(prefix) + "/64";
    char canonical[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, bytes, canonical, sizeof canonical);
    origin.address = canonical;
    return origin;
}

}  // namespace parvanta::server
