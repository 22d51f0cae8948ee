#include "online/guest_identity.h"

#include <unistd.h>

#include "platform/log.h"

namespace parvanta {
namespace {

// The system's own call, not a read of /dev/urandom: a browser has no such
// file (its random source is the page's crypto), and the client carries no
// file system.
bool readSystemRandom(std::array<std::uint8_t, 16>& bytes) { return ::getentropy(bytes.data(), bytes.size()) == 0; }

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// 16 bytes from the system's random source, or from `fallback` (with a log
// line naming `what` they were for) where it cannot be read.
std::array<std::uint8_t, 16> freshBytes(RandomSource& fallback, const std::string& what) {
    std::array<std::uint8_t, 16> bytes{};
    if (!readSystemRandom(bytes)) {
        logWarning("The system random source cannot be read; the new " + what + " comes from the device's random source");
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            const std::uint64_t word = fallback.nextU64();
            for (std::size_t b = 0; b < 8; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    }
    return bytes;
}

const char kHex[] = "0123456789abcdef";

}  // namespace

std::string newGuestName(RandomSource& random) {
    std::string name = "Guest";
    for (int i = 0; i < 6; ++i) name += static_cast<char>('0' + random.range(0, 9));
    return name;
}

std::string newBotName(RandomSource& random) { return "Guest" + std::to_string(random.range(100000, 999999)); }

std::string formatGuid(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0f];
    }
    return text;
}

std::string newGuid(RandomSource& fallback) { return formatGuid(freshBytes(fallback, "user id")); }

std::string newIdentitySecret(RandomSource& fallback) {
    std::string text;
    for (std::uint8_t byte : freshBytes(fallback, "identity secret")) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0f];
    }
    return text;
}

bool isGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (isHyphenPosition(i) ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace parvanta
