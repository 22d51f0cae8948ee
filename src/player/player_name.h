// The player's display name is also his nick name on the realtime service,
// which refuses a nick longer than its bound on names: every login with a
// longer one would be refused. So the name is cut to that bound wherever it
// enters the record and wherever it is read. The bound is the wire
// protocol's own constant, the one parvanta-server decodes with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "wire/realtime_codec.h"

namespace parvanta {

inline constexpr std::size_t kMaxPlayerNameBytes = wire::kMaxNameLength;

// `name` cut to at most kMaxPlayerNameBytes bytes, never inside a UTF-8
// character.
std::string boundedPlayerName(std::string_view name);

// A name the player typed, as he will wear it: without the blanks around
// it, cut to the bound.
std::string typedPlayerName(std::string_view typed);

// Why `name` (as typedPlayerName gives it) cannot be worn, in words for the
// player, or "" when it can. An empty name would be no seat id at all, and a
// name the service refuses (one that reads as a computer seat's, or holds a
// control character) would leave the player with one name here and another
// on the service.
std::string playerNameProblem(std::string_view name);

}  // namespace parvanta
