// A guest's identity: the display name that doubles as the nick name on the
// realtime service, the stable user id and the secret that proves it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/random.h"

namespace parvanta {

// "Guest" and six digits, each 0..8 (a 9 never occurs): Guest305718.
std::string newGuestName(RandomSource& random);

// A computer player's name: "Guest" and a number 100000..999998.
std::string newBotName(RandomSource& random);

// A random (version 4) GUID in its 36-character hyphenated lower-case form.
// The bytes come from the operating system's random source (/dev/urandom,
// which the browser build maps to the crypto API) so that two installs never
// share an id; only where that cannot be read does the device's own seedable
// source stand in, which is unique per install only as far as its seed is.
std::string newGuid(RandomSource& fallback);

// What proves the user id is this install's to the realtime service: 32
// lower-case hex digits from the same random source as newGuid. Made once
// and kept beside the user id; never shown or logged.
std::string newIdentitySecret(RandomSource& fallback);

// The text form of 16 bytes, with the version and variant bits set.
std::string formatGuid(std::array<std::uint8_t, 16> bytes);

// 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits elsewhere.
bool isGuidText(const std::string& text);

}  // namespace parvanta
