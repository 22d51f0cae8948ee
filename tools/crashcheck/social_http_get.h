// One HTTP GET to a server on loopback, as the operator reads GET /usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvanta::crashcheck {

// The body of GET `target` with `authorization`, or nothing for another status.
std::optional<std::string> httpBody(std::uint16_t port, const std::string& target, const std::string& authorization);

}  // namespace parvanta::crashcheck
