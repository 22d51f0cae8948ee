// Joins by name when several processes share rooms: a room lives on one
// process, so a join for a room another process holds is answered
// kRoomElsewhere with that process's address (the client connects there
// and asks again), and a create for a name another process holds is
// answered kGameIdAlreadyExists. What the directory cannot tell (no such
// room in it, Redis down) is left to this process's own rooms, which
// answer as they always did.
#pragma once

#include <functional>
#include <string>

#include "directory_service.h"
#include "room_service.h"

namespace parvanta::server {

using JoinHere = std::function<void(Caller caller, JoinRequest request, Ticket ticket)>;

// A join by name (not a random one, not a create the server names).
void routeJoinByName(DirectoryService& directory, Caller caller, JoinRequest request, Ticket ticket, wire::FailedOp op,
                     JoinHere joinHere);

// The answer to a join whose room is on the process at `server`.
void answerElsewhere(const Caller& caller, Ticket ticket, wire::FailedOp op, const std::string& room,
                     const std::string& server);

}  // namespace parvanta::server
