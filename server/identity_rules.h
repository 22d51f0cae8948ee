// What a user id may be. Ids are relayed to every member of a room as who
// sent what, so two that read alike must be one id or not exist: the server
// takes only a small ASCII alphabet, folds upper case to lower (so "Ana" and
// "ana" are the same player, bound to one secret), and keeps for itself the
// ids it hands to guests ("guest-N").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvanta::server {

inline constexpr std::size_t kMaxUserIdLength = 64;
inline constexpr std::string_view kGuestIdPrefix = "guest-";

// The id the server knows a hello's user id by: ASCII letters in lower case.
std::string canonicalUserId(std::string_view userId);

// Why a non-empty user id from a hello cannot be used (a character outside
// a-z A-Z 0-9 . _ -, too long, or a guest's id), or nothing when it can.
std::optional<std::string> userIdProblem(std::string_view userId);

}  // namespace parvanta::server
