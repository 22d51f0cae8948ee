// A room open to random joins as the shared directory holds it: which
// process has it, how many seats are free, and its properties, in one
// string value (lengths before text, so any key or value survives).
#pragma once

#include <optional>
#include <string>

#include "room_types.h"

namespace parvanta::server {

struct SharedCandidate {
    std::string holder;  // "ID ADDRESS", as in parvanta:room:NAME
    int freeSeats = -1;  // -1: no limit
    PropertyTable properties;

    // Holds every expected property with the expected value.
    bool fits(const PropertyTable& expected) const;
};

std::string encodeCandidate(const SharedCandidate& candidate);
// Nothing for a value that is not one (written by another version, or damaged).
std::optional<SharedCandidate> decodeCandidate(const std::string& text);

}  // namespace parvanta::server
