#pragma once

#include <string>

namespace parvanta {

// The local player's id in a match: his nick name on the realtime service.
std::string localNickName();
// Tells the identity that the local player has left his match's room.
void leftMatchRoom();

}  // namespace parvanta
