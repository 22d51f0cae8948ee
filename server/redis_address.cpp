/*
 * Turns the text of the --redis flag into a host and a port, or into one message in `error` saying
 * what is wrong. Scheme, colon, host and port are checked in that order and the first failure ends
 * the parse; on success `error` is left as it was.
 */
#include "redis_address.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace parvanta::server {

namespace {

constexpr std::string_view kScheme = "redis://";

bool validHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

}  // namespace

std::optional<RedisAddress> parseRedisUrl(const std::string& url, std::string& error) {
    const std::string_view text(url);
    if (text.substr(0, kScheme.size()) != kScheme) {
        error = "--redis wants redis://HOST:PORT, not \"" + url + "\"";
        return std::nullopt;
    }
    const std::string_view rest = text.substr(kScheme.size());
    // Splitting at the last colon leaves extra ones in the host, where validHost refuses them:
    // user:pw@db:6379 gives the host user:pw@db, which fails.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
        error = "--redis needs a port: redis://HOST:PORT, not \"" + url + "\"";
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    if (!validHost(host)) {
        error = "--redis has a bad host in \"" + url + "\" (a name or an IPv4 address; no user, password or path)";
        return std::nullopt;
    }
    // The five-digit cap keeps std::stol from throwing on a huge number: 99999 converts and fails
    // the range check, 123456 becomes 0 and fails it too.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
    const long number = digits ? std::stol(std::string(port)) : 0;
    if (number < 1 || number > 65535) {
        error = "--redis has a bad port in \"" + url + "\" (1 to 65535, nothing after it)";
        return std::nullopt;
    }
    return RedisAddress{std::string(host), static_cast<std::uint16_t>(number)};
}

}  // namespace parvanta::server
