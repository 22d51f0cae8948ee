// FNV-1a 64, the one hash of what devices compare: the match state's digest
// (sent after every turn, kept in traces) and the board digest of the
// results. Its values travel between devices and stand in recorded traces,
// so the constants and the byte order of what is mixed never change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvanta {

class Fnv1a {
public:
    void mix(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= kPrime;
    }
    void mix(std::string_view bytes) {
        for (char c : bytes) mix(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return hash_; }

private:
    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash_ = kOffsetBasis;
};

// A digest as 16 lower-case hex digits, as it is sent and traced.
std::string digestHex(std::uint64_t digest);

}  // namespace parvanta
