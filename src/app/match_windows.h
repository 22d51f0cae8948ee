// The contents of the match screen's windows: the rules of each mode, the
// pause menu of the back key, the finished player's tip and the seat info.
// Their showing and toggling belong to the match controller; what they say
// and how they close is screen design, and lives here.
#pragma once

#include "match/match_controller.h"
#include "platform/engine.h"

namespace parvanta {

void fillMatchWindows(Engine& engine, MatchController& gui);
// Friendship in an online match (match_friends.cpp).
void buildMatchFriends(Engine& engine, MatchController& gui);

}  // namespace parvanta
