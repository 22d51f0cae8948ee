// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104), small and self-contained,
// for the identity registry's salted secret hashes. Not a general crypto
// library: inputs are short and hashed whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvanta::server {

using Digest256 = std::array<std::uint8_t, 32>;

Digest256 sha256(std::string_view message);
Digest256 hmacSha256(std::string_view key, std::string_view message);

// Lowercase hex, two digits a byte.
std::string hexOf(const Digest256& digest);

// Whether two digests are equal, taking the same time wherever they differ,
// so a refused secret tells nothing of how close it came.
bool equalInConstantTime(const Digest256& a, const Digest256& b);

}  // namespace parvanta::server
