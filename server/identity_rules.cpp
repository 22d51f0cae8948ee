/*
 * Folds user ids to lower case and explains why an id cannot be used, checking its length, then
 * each byte, then the reserved prefix.
 */
#include "identity_rules.h"

#include <cstdio>

namespace parvanta::server {

namespace {

// Lists no upper case, so callers pass the byte through lowered first.
bool inAlphabet(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string canonicalUserId(std::string_view userId) {
    std::string id(userId);
    for (char& c : id) c = lowered(c);
    return id;
}

std::optional<std::string> userIdProblem(std::string_view userId) {
    if (userId.size() > kMaxUserIdLength)
        return "user id refused: longer than " + std::to_string(kMaxUserIdLength) + " characters";
    for (const char c : userId) {
        if (inAlphabet(lowered(c))) continue;
        char shown[8];
        // Through unsigned char, as a negative char would widen to 0xFFFFFFC3 instead of 0xC3.
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        return std::string("user id refused: the byte ") + shown + " is not one of a-z A-Z 0-9 . _ -";
    }
    // Compared in canonical form, so "Guest-7" is refused too.
    if (canonicalUserId(userId).starts_with(kGuestIdPrefix))
        return "user id refused: ids starting \"guest-\" are the ones the server gives guests";
    return std::nullopt;
}

}  // namespace parvanta::server
