// Where the shared Redis is: --redis redis://HOST:PORT, nothing else (no
// password, database number or TLS: a deployment that needs them puts them
// in front of Redis, not in this flag).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvanta::server {

struct RedisAddress {
    std::string host;
    std::uint16_t port = 6379;

    std::string url() const { return "redis://" + host + ":" + std::to_string(port); }
};

// The address, or nothing with the reason in `error`. The port is required:
// a default would hide a forgotten one behind whatever listens on 6379.
std::optional<RedisAddress> parseRedisUrl(const std::string& url, std::string& error);

}  // namespace parvanta::server
