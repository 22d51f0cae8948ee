/*
 * Seats connections in the rooms of one strand and passes on what they do there. A join is sorted
 * by its kind and ends in enter or rejoin, which write the seat twice: as a Member of its Room and
 * as an entry in seats_, keyed by connection. detach takes both apart again, and later requests
 * find their room through seats_. Changes to members, openness or room properties are followed by
 * publish, so the matchmaker's view keeps up. Time limits take effect only when sweep is called,
 * apart from a room with no empty time, which goes with its last member.
 */
#include "room_service.h"

#include "log.h"
#include "wire/nick_rules.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace parvanta::server {

using namespace wire;

namespace {

constexpr int kMaxRoomPlayers = 255;

bool nameRefused(const std::string& name, std::string& why) {
    const auto unsafe = unsafeNameCharacter(name);
    if (unsafe) why = "room name refused: " + *unsafe;
    return unsafe.has_value();
}

// Creation order across every strand, so the oldest waiting room fills first
// wherever it lives.
std::uint64_t nextRoomSeq() {
    // One counter for the whole process, atomic because the strands create rooms at the same time.
    static std::atomic<std::uint64_t> seq{0};
    return ++seq;
}

}  // namespace

// members also holds the inactive seats, so its size says how many places are taken, not how many
// players are here.
int RoomService::Room::activeCount() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(),
                                          [](const auto& entry) { return !entry.second.inactive; }));
}

RoomService::RoomService(RoomStrandId strand, RoomServiceLimits limits, RoomQuota& quota, RoomListing& listing,
                         std::uint32_t seed)
    : strand_(strand), limits_(limits), quota_(quota), listing_(listing), random_(seed) {}

void RoomService::send(Peer& peer, const ServerMessage& message) { peer.deliver(OutboundFrame::of(message)); }

void RoomService::send(PeerId id, const ServerMessage& message) {
    const auto it = seats_.find(id);
    if (it != seats_.end()) send(*it->second.peer, message);
}

void RoomService::sendToRoom(const Room& room, const ServerMessage& message, int exceptActor) {
    // Each member's connection is far from the others in memory, a cache
    // miss apiece: asked for together, the misses overlap instead of coming
    // one after the other (measured: a third off handing a frame to a room).
    for (const auto& entry : room.members)
        if (entry.second.seated) __builtin_prefetch(entry.second.seated);
    SharedFrame frame;  // encoded and framed once for everyone
    for (const auto& [actor, member] : room.members) {
        // Actor numbers start at 1, so the default exceptActor of 0 leaves nobody out.
        if (member.inactive || actor == exceptActor || !member.seated) continue;
        // Encoding waits for the first member who will hear it: a room with no listener costs no
        // encoding, and the rest share the same frame.
        if (!frame) frame = OutboundFrame::of(message);
        member.seated->deliver(frame);
    }
}

void RoomService::fail(const Caller& caller, FailedOp op, short code, const std::string& why) {
    send(*caller.peer, OpFailed{op, code, why});
    // Outcomes a fair client meets (no such room, full, a taken nick) are
    // answers; the rest are only asked for by a client that ignores them.
    if (code == kOperationInvalid || code == kRateLimited) caller.peer->strike(why);
}

void RoomService::refuse(PeerId id, const std::string& why) {
    const auto it = seats_.find(id);
    if (it == seats_.end()) return;
    send(*it->second.peer, Error{kOperationInvalid, why});
    it->second.peer->strike(why);
}

void RoomService::join(const Caller& caller, const JoinRequest& request, Ticket ticket, Clock::time_point now) {
    if (request.kind != JoinRequest::Kind::Random) tryJoin(caller, request, now);
    else if (!onJoinCandidate(caller, request, ticket)) return;  // looking elsewhere: answered where the search ends
    // The handlers return no result; whether the caller has a seat now is the result. A caller
    // refused because it already sits here is thus told of the seat it still has, not of -1.
    const auto seat = seats_.find(caller.id);
    if (seat == seats_.end()) return caller.peer->seated(ticket, -1, {});
    caller.peer->seated(ticket, strand_.index, seat->second.room);
}

void RoomService::tryJoin(const Caller& caller, const JoinRequest& request, Clock::time_point now) {
    if (seats_.count(caller.id)) {
        // The session seats a connection once; a second seat here would be a fault of ours.
        return fail(caller, FailedOp::Join, kOperationInvalid, "already in a room");
    }
    switch (request.kind) {
        case JoinRequest::Kind::Create: return onCreate(caller, request.name, request.options, FailedOp::Create, now);
        case JoinRequest::Kind::Join: return onJoinByName(caller, request, FailedOp::Join, now);
        case JoinRequest::Kind::JoinOrCreate: return onJoinByName(caller, request, FailedOp::JoinOrCreate, now);
        case JoinRequest::Kind::Rejoin: return onJoinByName(caller, request, FailedOp::Rejoin, now);
        // join sends this kind to onJoinCandidate, so the case is here only to complete the
        // switch.
        case JoinRequest::Kind::Random: return;
    }
}

bool RoomService::nickRefused(const Room* room, const std::string& nick, const std::string& userId,
                              std::string& why) const {
    if (auto problem = nickProblem(nick)) {
        why = std::move(*problem);
        return true;
    }
    // An empty nick may be held by several members at once. Inactive members keep their nick
    // reserved, and a member with the same user id does not count as a clash, so a player can
    // rejoin or rename himself under his own nick.
    if (room && !nick.empty()) {
        for (const auto& [actor, member] : room->members)
            if (member.nickName == nick && member.userId != userId) {
                why = "nick name \"" + nick + "\" is already in this room";
                return true;
            }
    }
    return false;
}

bool RoomService::expired(const Room& room, const Member& member, Clock::time_point now) const {
    // An active member does not expire. With a TTL of 60000 ms the seat is gone from exactly 60 s
    // after it went inactive, whether or not sweep has run by then.
    return member.inactive && now - member.inactiveSince >= std::chrono::milliseconds(room.options.playerTtlMs);
}

bool RoomService::onJoinCandidate(const Caller& caller, const JoinRequest& request, Ticket ticket) {
    const auto it = rooms_.find(request.name);
    Room* room = it == rooms_.end() ? nullptr : &it->second;
    std::string why;
    // The listing may be out of date, so everything is checked again here. members.size() includes
    // inactive seats, which stay reserved, and a maxPlayers of 0 means no limit. A caller already
    // seated on this strand must not get a second seat.
    const bool fits = room && room->options.isOpen && room->options.isVisible &&
                      !(room->options.maxPlayers > 0 &&
                        static_cast<int>(room->members.size()) >= room->options.maxPlayers) &&
                      !nickRefused(room, caller.nickName, caller.userId, why) && !seats_.count(caller.id);
    if (fits) {
        // enter can still refuse, when the room's description would grow too large. The answer is
        // true even then: the caller has had its failure and the search is over.
        enter(caller, *room, false, FailedOp::JoinRandom);
        return true;
    }
    if (room) publish(*room);  // the matchmaker's view was behind
    JoinRequest next = request;
    next.tried.push_back(request.name);
    // With a limit of 4 and an empty list at the start, the first three misses are handed back to
    // the matchmaker with tried at 1, 2 and 3; the fourth makes it 4 and ends the search here.
    if (next.tried.size() < limits_.randomJoinTries) {
        listing_.retryRandom(caller, std::move(next), ticket);  // whoever ends the search answers this ticket
        return false;
    }
    fail(caller, FailedOp::JoinRandom, kNoRandomMatchFound, "no open room matches");
    return true;
}

void RoomService::onCreate(const Caller& caller, const std::string& name, const RoomOptions& options, FailedOp op,
                           Clock::time_point now) {
    std::string why;
    if (nameRefused(name, why)) return fail(caller, op, kOperationInvalid, why);
    if (nickRefused(nullptr, caller.nickName, caller.userId, why)) return fail(caller, op, kNickNameRefused, why);
    // What a guesser learns from a name he chose: `create` finds a room when
    // the name is taken, `joinOrCreate` one when it is not made. A `create`
    // that makes its room is what every private table does, and is not
    // counted, so a network whose players open many tables is never made
    // to wait for it.
    if (!name.empty() && rooms_.count(name)) {
        caller.peer->missedByName();
        return fail(caller, op, kGameIdAlreadyExists, "room \"" + name + "\" exists");
    }
    if (!name.empty() && op == FailedOp::JoinOrCreate) caller.peer->missedByName();
    // The claim comes after every other check in this method, because a place once granted has to
    // be given back. From here on the room either stands or is erased by enter through eraseRoom,
    // which releases it.
    switch (quota_.claim(caller.id, caller.address)) {
        case RoomQuota::Verdict::Granted: break;
        case RoomQuota::Verdict::ServerFull:
            LogLine(LogLevel::Warn, "rooms_full").kv("peer", caller.id).kv("remote", caller.address);
            return fail(caller, op, kGameFull, "the server holds its most rooms");
        case RoomQuota::Verdict::ConnectionFull:
            return fail(caller, op, kOperationInvalid, "this connection holds its most rooms");
        case RoomQuota::Verdict::AddressFull:
            LogLine(LogLevel::Warn, "rooms_per_address_full").kv("peer", caller.id).kv("remote", caller.address);
            return fail(caller, op, kOperationInvalid, "this address holds its most rooms");
        // Others on the same network may ask fairly: an answer, not a strike.
        case RoomQuota::Verdict::PrefixFull:
            LogLine(LogLevel::Warn, "rooms_per_prefix_full").kv("peer", caller.id).kv("remote", caller.address);
            return fail(caller, op, kGameFull, "this network holds its most rooms");
        case RoomQuota::Verdict::OverFairShare:
            LogLine(LogLevel::Warn, "rooms_fair_share_full").kv("peer", caller.id).kv("remote", caller.address);
            return fail(caller, op, kGameFull, "the server is nearly full and this network holds its share of rooms");
    }
    const std::string roomName = name.empty() ? freshRoomName() : name;
    Room& room = rooms_[roomName];
    room.name = roomName;
    room.options = options;
    // Out-of-range wishes are cut, not refused: 300 players become 255, and -5 becomes 0, which
    // means no limit.
    room.options.maxPlayers = std::clamp(options.maxPlayers, 0, kMaxRoomPlayers);
    room.options.playerTtlMs = std::clamp(options.playerTtlMs, 0, limits_.maxPlayerTtlMs);
    room.options.emptyRoomTtlMs = std::clamp(options.emptyRoomTtlMs, 0, limits_.maxEmptyRoomTtlMs);
    room.properties = options.customProperties;
    room.createdSeq = nextRoomSeq();
    // Kept for the room's whole life, because the quota must be released under the same creator
    // and address it was claimed for, even when the creator has long left.
    room.creator = caller.id;
    room.creatorAddress = caller.address;
    room.emptySince = now;
    // Announced before enter, which may erase the room again: released then follows held, in that
    // order.
    listing_.held(roomName);
    enter(caller, room, true, op);
}

void RoomService::onJoinByName(const Caller& caller, const JoinRequest& request, FailedOp op, Clock::time_point now) {
    const std::string& name = request.name;
    std::string why;
    if (nameRefused(name, why)) return fail(caller, op, kOperationInvalid, why);
    const auto it = rooms_.find(name);
    if (it == rooms_.end()) {
        // op is passed on, so a failure while creating is still reported as one of JoinOrCreate,
        // the request the client made.
        if (request.kind == JoinRequest::Kind::JoinOrCreate) return onCreate(caller, name, request.options, op, now);
        caller.peer->missedByName();
        return fail(caller, op, op == FailedOp::Rejoin ? kNotAnInactiveMember : kGameDoesNotExist,
                    "room \"" + name + "\" does not exist");
    }
    Room& room = it->second;
    const bool rejoining = request.kind == JoinRequest::Kind::Rejoin;
    // Looks for a seat this user already holds before the open and full checks below. A rejoin
    // therefore works in a closed or full room: its place has been counted all along.
    for (auto& [actor, member] : room.members) {
        if (member.userId != caller.userId || expired(room, member, now)) continue;  // the sweep drops expired ones
        if (!rejoining) return fail(caller, op, kOperationInvalid, "already a member of \"" + name + "\"; rejoin instead");
        // The user id alone does not win a seat back. The token is sent only in the Joined message
        // to the seat's own connection, and playerOf leaves it out of what other members see.
        if (request.seatToken != member.seatToken) {
            caller.peer->missedByName();
            return fail(caller, op, kNotAnInactiveMember, "the seat token does not match this seat");
        }
        if (nickRefused(&room, caller.nickName, caller.userId, why)) return fail(caller, op, kNickNameRefused, why);
        return rejoin(caller, room, member);
    }
    if (rejoining) {
        caller.peer->missedByName();
        return fail(caller, op, kNotAnInactiveMember, "not an inactive member of \"" + name + "\" (or too late)");
    }
    // Only new members get this far. isVisible is not asked about: a hidden room is kept from
    // random joins but can be entered by name.
    if (!room.options.isOpen) return fail(caller, op, kGameClosed, "room \"" + name + "\" is closed");
    if (room.options.maxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.maxPlayers)
        return fail(caller, op, kGameFull, "room \"" + name + "\" is full");
    if (nickRefused(&room, caller.nickName, caller.userId, why)) return fail(caller, op, kNickNameRefused, why);
    enter(caller, room, false, op);
}

void RoomService::enter(const Caller& caller, Room& room, bool created, FailedOp op) {
    Member member;
    // The number is used up even if the join is refused below, so numbers may have gaps, but no
    // two members of a room ever share one.
    member.actor = room.nextActor++;
    member.peer = caller.id;
    member.seated = caller.peer.get();
    member.userId = caller.userId;
    member.nickName = caller.nickName;
    member.properties = caller.properties;
    member.seatToken = freshSeatToken();
    const int actor = member.actor;
    // The member goes in on trial, so that fitsInFrame measures the room as it would be with him.
    // seats_ is written only after that, so a refusal has just the room entry to undo.
    room.members.emplace(actor, member);
    if (!fitsInFrame(room)) {
        room.members.erase(actor);
        // A room made for this join goes with it, which also returns its quota place. `room`
        // refers to nothing after this, so only the caller may be used in the answer.
        if (created) eraseRoom(rooms_.find(room.name));
        return fail(caller, op, kGameFull, "the room cannot describe one more member");
    }
    seats_[caller.id] = Seat{caller.peer, room.name, actor, caller.userId, &room};
    // Must come before stateOf, so that the Joined message already names the right master. For the
    // first member the master goes from 0 to 1 and no MasterSwitched is sent.
    updateMaster(room, actor);
    LogLine(LogLevel::Info, created ? "room_created" : "room_joined")
        .kv("peer", caller.id)
        .kv("room", room.name)
        .kv("actor", actor)
        .kv("members", room.members.size());
    send(*caller.peer, Joined{stateOf(room), actor, created, room.members.at(actor).seatToken});
    sendToRoom(room, PlayerEntered{playerOf(room.members.at(actor))}, actor);
    publish(room);
}

void RoomService::rejoin(const Caller& caller, Room& room, Member& member) {
    // The same user on a new connection takes the seat over, even from a
    // connection the server has not yet seen die.
    if (!member.inactive && member.peer != caller.id) {
        // detach would not do here: it would tell the room that the player left and could drop the
        // member. Only the old connection's seat is removed, so when that connection closes later,
        // detach finds nothing and the new holder stays.
        const auto old = seats_.find(member.peer);
        if (old != seats_.end()) {
            // Held by its own pointer, because erasing the seat drops the one stored there and the
            // peer is still needed for two calls.
            const std::shared_ptr<Peer> oldPeer = old->second.peer;
            seats_.erase(old);
            send(*oldPeer, LeftRoom{});
            oldPeer->seated(0, -1, room.name);
        }
    }
    member.inactive = false;
    member.peer = caller.id;
    member.seated = caller.peer.get();
    // A rejoin without a nick keeps the seat's old one. The properties also stay as the room knows
    // them; those in the caller are not taken over.
    member.nickName = caller.nickName.empty() ? member.nickName : caller.nickName;
    seats_[caller.id] = Seat{caller.peer, room.name, member.actor, caller.userId, &room};
    // The lowest active number leads, so a returning player can take the lead back: with 1
    // inactive and 2 as master, the return of 1 makes 1 master, and the others are told.
    updateMaster(room, member.actor);
    LogLine(LogLevel::Info, "room_rejoined").kv("peer", caller.id).kv("room", room.name).kv("actor", member.actor);
    send(*caller.peer, Joined{stateOf(room), member.actor, false, member.seatToken});
    // No publish is needed: the seat was counted while inactive, so the number of free places is
    // the same as before.
    sendToRoom(room, PlayerEntered{playerOf(member)}, member.actor);
}

void RoomService::leave(const Caller& caller, bool becomeInactive, Ticket ticket, Clock::time_point now) {
    if (seats_.count(caller.id)) {
        // Detached first, so the leaver gets LeftRoom but not the PlayerLeft that goes to the
        // others.
        detach(caller.id, becomeInactive, now);
        send(*caller.peer, LeftRoom{});
    } else {
        // Its seat was taken over by another connection on the way here.
        send(*caller.peer, Error{kOperationInvalid, "not in a room"});
    }
    caller.peer->seated(ticket, -1, {});
}

void RoomService::detach(PeerId id, bool becomeInactive, Clock::time_point now) {
    const auto seatIt = seats_.find(id);
    if (seatIt == seats_.end()) return;
    // Room name and actor are copied because erasing the seat destroys them. The seat goes first,
    // so nothing below can reach this connection through seats_.
    const std::string roomName = seatIt->second.room;
    const int actor = seatIt->second.actor;
    seats_.erase(seatIt);
    const auto roomIt = rooms_.find(roomName);
    if (roomIt == rooms_.end()) return;
    Room& room = roomIt->second;
    const auto memberIt = room.members.find(actor);
    if (memberIt == room.members.end()) return;
    Member& member = memberIt->second;
    // Taken before the member may be erased, since the PlayerLeft message below still has to
    // describe him.
    RealtimePlayer left = playerOf(member);
    // The wish to stay inactive counts only in a room with a player TTL. Where that is 0, a lost
    // connection gives up its place at once.
    if (becomeInactive && room.options.playerTtlMs > 0) {
        member.inactive = true;
        member.peer = 0;
        member.seated = nullptr;
        member.inactiveSince = now;
        left.isInactive = true;
    } else {
        room.members.erase(memberIt);
    }
    // The empty time runs from the moment the last active member goes, even if inactive seats
    // remain.
    if (room.activeCount() == 0) room.emptySince = now;
    LogLine(LogLevel::Info, "room_left").kv("room", room.name).kv("actor", actor).kv("inactive", left.isInactive ? 1 : 0);
    sendToRoom(room, PlayerLeft{left});
    updateMaster(room);
    // With an empty time above 0, the room stays for sweep to remove and is published again, so a
    // random join can still find it while nobody is in it.
    if (room.members.empty() && room.options.emptyRoomTtlMs == 0) eraseRoom(roomIt);
    else publish(room);
}

void RoomService::updateMaster(Room& room, int joiningActor) {
    // members is ordered by actor number, so the first active one found is the lowest. If 1 leaves
    // a room of 1, 2 and 3, the lead goes to 2.
    int master = 0;
    for (const auto& [actor, member] : room.members)
        if (!member.inactive) {
            master = actor;
            break;
        }
    // With nobody active the old master stays named until someone returns.
    if (master == 0 || master == room.masterActor) return;
    const bool hadMaster = room.masterActor != 0;
    room.masterActor = master;
    // A joining member learns the master from its room state instead.
    if (hadMaster) sendToRoom(room, MasterSwitched{master}, joiningActor);
}

void RoomService::setRoom(PeerId id, const SetRoom& m) {
    const auto seat = seats_.find(id);
    const auto it = seat == seats_.end() ? rooms_.end() : rooms_.find(seat->second.room);
    if (it == rooms_.end()) return;  // the session answers for connections in no room
    Room& room = it->second;
    PropertyTable merged = withChanges(room.properties, m.properties);
    if (merged.size() > kMaxProperties)
        return refuse(id, "a room holds at most " + std::to_string(kMaxProperties) + " properties");
    // After the swap the room carries the new table to be measured and merged holds the old one,
    // so a second swap puts everything back.
    std::swap(room.properties, merged);
    if (!fitsInFrame(room)) {
        std::swap(room.properties, merged);
        return refuse(id, "room properties too large");
    }
    // Changed only once the properties have been accepted, so a refused request leaves the room
    // exactly as it was.
    if (m.open) room.options.isOpen = *m.open;
    if (m.visible) room.options.isVisible = *m.visible;
    // Only the changes are sent, not the whole table. No actor is left out, so the sender also
    // learns from this message that its request was taken.
    sendToRoom(room, RoomPropertiesChanged{m.properties, m.open, m.visible});
    // The listing carries the room's properties, and closing or hiding the room must withdraw it.
    publish(room);
}

void RoomService::setPlayer(PeerId id, const SetPlayer& m) {
    const auto seat = seats_.find(id);
    const auto it = seat == seats_.end() ? rooms_.end() : rooms_.find(seat->second.room);
    if (it == rooms_.end()) return;
    Room& room = it->second;
    // A seat and its member are made and removed together, so the member must exist; at would
    // throw if the two ever got out of step.
    Member& member = room.members.at(seat->second.actor);
    if (m.nickName) {
        std::string why;
        if (nickRefused(&room, *m.nickName, member.userId, why)) {
            // A refused nick is an ordinary answer without a strike, unlike the oversized tables
            // below. It comes before any change, so the properties sent along are not taken
            // either.
            send(*seat->second.peer, OpFailed{FailedOp::SetPlayer, kNickNameRefused, why});
            return;
        }
    }
    PropertyTable merged = withChanges(member.properties, m.properties);
    if (merged.size() > kMaxProperties)
        return refuse(id, "a player holds at most " + std::to_string(kMaxProperties) + " properties");
    std::swap(member.properties, merged);
    if (!fitsInFrame(room)) {
        std::swap(member.properties, merged);
        return refuse(id, "player properties too large");
    }
    if (m.nickName) member.nickName = *m.nickName;
    seat->second.peer->playerChanged(member.nickName, member.properties);
    // No publish here: what the matchmaker is given about a room contains nothing of its players'
    // nicks or properties.
    sendToRoom(room, PlayerPropertiesChanged{member.actor, m.nickName, m.properties});
}

void RoomService::raise(PeerId id, Raise m) {
    const auto seat = seats_.find(id);
    if (seat == seats_.end()) return;  // as a room of one: nobody to hear it
    // The sender is who the connection is, whatever the frame claimed.
    sendToRoom(*seat->second.at, Event{m.code, std::move(m.payload), seat->second.actor, seat->second.userId}, seat->second.actor);
}

void RoomService::disconnect(PeerId id, Clock::time_point now) { detach(id, true, now); }

void RoomService::sweep(Clock::time_point now) {
    for (auto roomIt = rooms_.begin(); roomIt != rooms_.end();) {
        Room& room = roomIt->second;
        std::vector<RealtimePlayer> dropped;
        for (auto it = room.members.begin(); it != room.members.end();) {
            // Only inactive members can expire, so the master needs no update: if anyone is
            // active, detach has already passed the lead to an active member.
            if (expired(room, it->second, now)) {
                LogLine(LogLevel::Info, "seat_expired").kv("room", room.name).kv("actor", it->first);
                dropped.push_back(playerOf(it->second));
                dropped.back().isInactive = false;  // gone for good now
                it = room.members.erase(it);
            } else {
                ++it;
            }
        }
        for (const RealtimePlayer& player : dropped) sendToRoom(room, PlayerLeft{player});
        const bool empty = room.activeCount() == 0;
        const bool waitingForSomeone = !room.members.empty();  // inactive members may still return
        // emptySince is when the last active member left, not when the last seat expired. With a
        // player TTL of 60 s and an empty time of 30 s, a sweep at 60 s drops the seat and the
        // room together; with an empty time of 90 s the room lasts until 90 s.
        if (empty && !waitingForSomeone &&
            now - room.emptySince >= std::chrono::milliseconds(room.options.emptyRoomTtlMs)) {
            LogLine(LogLevel::Info, "room_deleted").kv("room", room.name);
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            roomIt = eraseRoom(roomIt);
        } else {
            // A dropped seat frees a place, so a room withdrawn as full may be offered again.
            if (!dropped.empty()) publish(room);
            ++roomIt;
        }
    }
}

RoomService::Rooms::iterator RoomService::eraseRoom(Rooms::iterator room) {
    // Each removal of a room has to come through here, or its quota place would stay taken and its
    // listing would remain. The calls read from the entry, so the erase comes last.
    quota_.release(room->second.creator, room->second.creatorAddress);
    listing_.unlist(room->first);
    listing_.released(room->first);
    return rooms_.erase(room);
}

void RoomService::publish(const Room& room) {
    const bool full =
        room.options.maxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.maxPlayers;
    if (!room.options.isOpen || !room.options.isVisible || full) return listing_.unlist(room.name);
    RandomJoinCandidate candidate;
    candidate.room = room.name;
    candidate.strand = strand_.index;
    candidate.createdSeq = room.createdSeq;
    candidate.maxPlayers = room.options.maxPlayers;
    // A room for 4 with 2 active and 1 inactive member offers 1 free seat; -1 stands for no limit.
    candidate.freeSeats =
        room.options.maxPlayers > 0 ? room.options.maxPlayers - static_cast<int>(room.members.size()) : -1;
    candidate.properties = room.properties;
    listing_.list(candidate);
}

RoomServiceStats RoomService::stats() const {
    RoomServiceStats s;
    s.rooms = rooms_.size();
    for (const auto& [name, room] : rooms_) s.members += room.members.size();
    return s;
}

std::string RoomService::freshRoomName() {
    // Letters only and no look-alikes, so a name can be read out to a friend.
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    // sizeof counts the closing zero, and the distribution includes both ends: 24 letters give a
    // size of 25 and picks from 0 to 23.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    for (;;) {
        std::string name;
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(random_)];
        // A name is found on the strand it hashes to, so it must hash here.
        if (roomStrandOf(name, strand_.count) == strand_.index && !rooms_.count(name)) return name;
    }
}

std::string RoomService::freshSeatToken() {
    // Straight from the system's entropy: room names come from a seeded
    // generator whose outputs every client sees.
    std::random_device entropy;
    std::string token;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        // Leading zeros are kept, so four rounds of eight digits give 32 characters each time, the
        // length fitsInFrame reckons with. The ninth byte of hex is for the closing zero.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(entropy()));
        token += hex;
    }
    return token;
}

bool RoomService::fitsInFrame(const Room& room) const {
    return encode(ServerMessage{Joined{stateOf(room), room.nextActor, false, std::string(32, '0')}}).size() <=
           kMaxFrameBytes;
}

RealtimePlayer RoomService::playerOf(const Member& member) const {
    RealtimePlayer p;
    p.actorNumber = member.actor;
    p.nickName = member.nickName;
    p.userId = member.userId;
    p.properties = member.properties;
    p.isInactive = member.inactive;
    return p;
}

RoomState RoomService::stateOf(const Room& room) const {
    RoomState s;
    s.name = room.name;
    s.maxPlayers = room.options.maxPlayers;
    s.isOpen = room.options.isOpen;
    s.isVisible = room.options.isVisible;
    s.masterActor = room.masterActor;
    s.properties = room.properties;
    // Inactive members are listed too, marked by isInactive, and the players come in order of
    // actor number.
    for (const auto& [actor, member] : room.members) s.players.push_back(playerOf(member));
    return s;
}

}  // namespace parvanta::server
