// How the friends list writes its rows: a long name is cut to fit the row
// (counted in characters, never cutting one in two), and the filter finds a
// name that contains it whatever the letters' case.
#pragma once

#include <string>
#include <string_view>

namespace parvanta {

inline constexpr std::size_t kFriendNameShown = 12;    // characters kept of a longer name
inline constexpr std::size_t kFriendNameLongest = 13;  // characters a name may have to be shown whole

std::string shortFriendName(std::string_view name);
bool friendNameMatches(std::string_view name, std::string_view filter);

}  // namespace parvanta
