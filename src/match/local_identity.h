#pragma once

#include <string>

namespace parvanta {

// The local player's id in a match: his nick name on the realtime service.
std::string localNickName();

}  // namespace parvanta
