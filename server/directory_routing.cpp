/*
 * Decides whether a join by name is answered by this process, through joinHere, or refused because
 * another process has the room. Kinds that may create go through claim, other joins through
 * locate. Either answer arrives in a callback that owns the caller and the request, since the
 * lookup may finish after this function returned.
 */
#include "directory_routing.h"

#include "outbound_frame.h"
#include "wire/nick_rules.h"

namespace parvanta::server {

void answerElsewhere(const Caller& caller, Ticket ticket, wire::FailedOp op, const std::string& room,
                     const std::string& server) {
    caller.peer->deliver(OutboundFrame::of(
        wire::OpFailed{op, wire::kRoomElsewhere, "room \"" + room + "\" is on another server", room, server}));
    caller.peer->seated(ticket, -1, {});
}

void routeJoinByName(DirectoryService& directory, Caller caller, JoinRequest request, Ticket ticket, wire::FailedOp op,
                     JoinHere joinHere) {
    // A name the rooms refuse is refused there, as ever: it never reaches Redis.
    if (wire::unsafeNameCharacter(request.name)) return joinHere(std::move(caller), std::move(request), ticket);
    // Copied because the callback below takes request by move in the same call that is given the
    // name.
    const std::string name = request.name;
    const bool creates = request.kind == JoinRequest::Kind::Create || request.kind == JoinRequest::Kind::JoinOrCreate;
    if (creates) {
        return directory.claim(name, [caller = std::move(caller), request = std::move(request), ticket, op,
                                      joinHere = std::move(joinHere)](std::optional<RoomPlace> taken) mutable {
            if (!taken) return joinHere(std::move(caller), std::move(request), ticket);
            // For a name another process holds, JoinOrCreate can still end in a join there, so it
            // gets that address; a plain Create can only fail.
            if (request.kind == JoinRequest::Kind::JoinOrCreate)
                return answerElsewhere(caller, ticket, op, request.name, taken->server);
            caller.peer->deliver(OutboundFrame::of(
                wire::OpFailed{op, wire::kGameIdAlreadyExists, "room \"" + request.name + "\" exists"}));
            caller.peer->seated(ticket, -1, {});
        });
    }
    directory.locate(name, [caller = std::move(caller), request = std::move(request), ticket, op,
                            joinHere = std::move(joinHere)](RoomPlace place) mutable {
        if (place.kind == RoomPlace::Kind::Elsewhere) return answerElsewhere(caller, ticket, op, request.name, place.server);
        joinHere(std::move(caller), std::move(request), ticket);
    });
}

}  // namespace parvanta::server
