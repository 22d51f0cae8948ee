// The guest login: who the device's player is and his record.
//
// The record is read from the save file (or its last good copy) and, when it
// reads, is kept whatever the preferences hold: a record is never replaced
// because the preferences were lost. The user id and its secret live in the
// preferences and, as a copy, in the record; preferences that lost them are
// mended from the record, so the player stays the same player to the
// service. A record that is present but cannot be read is never replaced:
// this session's progress then stays in memory, and the player is told. A
// player with no id and no record, or whose record is gone for good, starts
// from a new record; one whose record has no name gets a new guest name.
#pragma once

#include <string>

#include "player/local_player.h"

namespace parvanta {

struct GuestIdentity {
    std::string playerId;
    std::string identitySecret;  // proves playerId to the realtime service; never shown or logged
    std::string playerName;      // also the nick name on the service
};

// Logs the player in as a guest: the record in the shared game state, the
// id and its secret (made on first start) in the preferences and the record.
GuestIdentity logInAsGuest(LocalPlayer& me);

// Reads the record the login has just written back as the player's record
// of this session, and tells the wallet's observers.
void reloadPlayerRecord(LocalPlayer& me);

}  // namespace parvanta
