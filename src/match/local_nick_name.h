#pragma once

#include <string>

#include "platform/realtime.h"
#include "player/local_player.h"

namespace parvanta {

// The local player's id in a match: his nick name on the realtime service
// (`client` may be null).
std::string localNickName(const LocalPlayer& me, const RealtimeClient* client);
// Tells the identity that the local player has left his match's room.
void leftMatchRoom();

}  // namespace parvanta
