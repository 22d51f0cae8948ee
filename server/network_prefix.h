// Which network a remote address belongs to, for caps that one holder of
// many addresses must not multiply: an IPv4 /24 or an IPv6 /64 (what one
// subscriber or one host is usually given). An IPv4-mapped IPv6 address
// ("::ffff:a.b.c.d", as a dual-stack socket reports IPv4 clients) is the
// IPv4 address it maps.
#pragma once

#include <string>
#include <string_view>

namespace parvanta::server {

struct NetworkOrigin {
    std::string address;  // the address as text, an IPv4-mapped one as plain IPv4
    std::string prefix;   // "a.b.c.0/24" or "x:x:x:x::/64"; the text itself when it is not an address
};

NetworkOrigin networkOriginOf(std::string_view address);

}  // namespace parvanta::server
