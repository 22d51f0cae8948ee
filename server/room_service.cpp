#include "room_service.h"

#include "log.h"
#include "nick_rules.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace parvanta::server {

using namespace wire;

namespace {

constexpr int kMaxRoomPlayers = 255;

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::shared_ptr<const std::string> frameOf(const ServerMessage& message) {
    return std::make_shared<const std::string>(encode(message));
}

}  // namespace

int RoomService::Room::activeCount() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(),
                                          [](const auto& entry) { return !entry.second.inactive; }));
}

RoomService::RoomService(IdentityRegistry& identities, RoomServiceLimits limits, std::uint32_t seed)
    : identities_(identities), limits_(limits), random_(seed) {}

void RoomService::connect(PeerId id, std::shared_ptr<Peer> peer) {
    Client& client = clients_[id];
    client.peer = std::move(peer);
}

void RoomService::send(PeerId id, const ServerMessage& message) {
    const auto it = clients_.find(id);
    if (it != clients_.end()) it->second.peer->deliver(frameOf(message));
}

void RoomService::sendToRoom(const Room& room, const ServerMessage& message, int exceptActor) {
    std::shared_ptr<const std::string> frame;  // encoded once for everyone
    for (const auto& [actor, member] : room.members) {
        if (member.inactive || actor == exceptActor) continue;
        const auto it = clients_.find(member.peer);
        if (it == clients_.end()) continue;
        if (!frame) frame = frameOf(message);
        it->second.peer->deliver(frame);
    }
}

void RoomService::fail(PeerId id, FailedOp op, short code, const std::string& why) {
    send(id, OpFailed{op, code, why});
}

void RoomService::handle(PeerId id, const ClientMessage& message, Clock::time_point now) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    Client& client = it->second;
    if (!client.greeted && !std::holds_alternative<Hello>(message)) {
        send(id, Error{kOperationInvalid, "say hello first"});
        return;
    }
    std::visit(Overloaded{
                   [&](const Hello& m) { onHello(id, client, m); },
                   [&](const JoinLobby& m) { send(id, LobbyJoined{m.lobby}); },
                   [&](const JoinRandom& m) { onJoinRandom(id, client, m, now); },
                   [&](const CreateRoom& m) { onCreate(id, client, m.name, m.options, FailedOp::Create, now); },
                   [&](const JoinRoom& m) { onJoinByName(id, client, m.name, FailedOp::Join, nullptr, nullptr, now); },
                   [&](const JoinOrCreate& m) {
                       onJoinByName(id, client, m.name, FailedOp::JoinOrCreate, &m.options, nullptr, now);
                   },
                   [&](const Rejoin& m) {
                       onJoinByName(id, client, m.name, FailedOp::Rejoin, nullptr, &m.seatToken, now);
                   },
                   [&](const LeaveRoom& m) { onLeave(id, client, m.becomeInactive, now); },
                   [&](const SetRoom& m) { onSetRoom(id, client, m); },
                   [&](const SetPlayer& m) { onSetPlayer(id, client, m); },
                   [&](const Raise& m) { onRaise(client, m); },
                   [&](const Ping& m) { send(id, Pong{m.clientTime}); },
               },
               message);
}

void RoomService::onHello(PeerId id, Client& client, const Hello& m) {
    if (client.greeted) {
        send(id, Error{kOperationInvalid, "hello was already said"});
        return;
    }
    if (m.version != kProtocolVersion) {
        send(id, Error{kOperationInvalid, "protocol version " + std::to_string(m.version) + " is not spoken here (" +
                                              std::to_string(kProtocolVersion) + " is)"});
        client.peer->disconnect("protocol version");
        return;
    }
    if (identities_.admit(m.userId, m.secret) == IdentityRegistry::Verdict::Refused) {
        LogLine(LogLevel::Warn, "hello_refused")
            .kv("peer", id)
            .kv("user", m.userId)
            .kv("remote", client.peer->remoteAddress())
            .kv("why", "user id bound to another secret");
        send(id, Error{kIdentityRefused, "user id \"" + m.userId + "\" belongs to another device"});
        client.peer->disconnect("identity refused");
        return;
    }
    client.greeted = true;
    client.userId = m.userId.empty() ? "guest-" + std::to_string(id) : m.userId;
    client.nickName = m.nickName;
    client.properties = m.properties;
    send(id, Welcome{kProtocolVersion});
}

bool RoomService::nickRefused(const Room* room, const std::string& nick, const std::string& userId,
                              std::string& why) const {
    if (const auto unsafe = unsafeNameCharacter(nick)) {
        why = "nick name refused: " + *unsafe;
        return true;
    }
    // A seat named like a computer seat would let a person pass for one.
    if (looksLikeBotNick(nick)) {
        why = "nick name \"" + nick + "\" is reserved for computer players";
        return true;
    }
    if (room && !nick.empty()) {
        for (const auto& [actor, member] : room->members)
            if (member.nickName == nick && member.userId != userId) {
                why = "nick name \"" + nick + "\" is already in this room";
                return true;
            }
    }
    return false;
}

bool RoomService::nameRefused(const std::string& name, std::string& why) {
    const auto unsafe = unsafeNameCharacter(name);
    if (unsafe) why = "room name refused: " + *unsafe;
    return unsafe.has_value();
}

bool RoomService::overJoinRate(Client& client, Clock::time_point now) {
    while (!client.joinsByName.empty() && now - client.joinsByName.front() >= limits_.joinByNameWindow)
        client.joinsByName.pop_front();
    if (static_cast<int>(client.joinsByName.size()) >= limits_.joinsByNamePerWindow) return true;
    client.joinsByName.push_back(now);
    return false;
}

bool RoomService::expired(const Room& room, const Member& member, Clock::time_point now) const {
    return member.inactive && now - member.inactiveSince >= std::chrono::milliseconds(room.options.playerTtlMs);
}

void RoomService::onJoinRandom(PeerId id, Client& client, const JoinRandom& m, Clock::time_point now) {
    if (!client.room.empty()) return fail(id, FailedOp::JoinRandom, kOperationInvalid, "already in a room");
    // The oldest fitting room first, so waiting rooms fill before new ones start.
    Room* best = nullptr;
    for (auto& entry : rooms_) {
        Room& room = entry.second;  // a plain reference: lambdas cannot capture a structured binding in C++20
        if (!room.options.isOpen || !room.options.isVisible) continue;
        if (room.options.maxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.maxPlayers) continue;
        if (m.maxPlayers > 0 && room.options.maxPlayers != m.maxPlayers) continue;
        const bool matches = std::all_of(m.expected.begin(), m.expected.end(), [&](const auto& wanted) {
            const auto it = room.properties.find(wanted.first);
            return it != room.properties.end() && it->second == wanted.second;
        });
        if (!matches) continue;
        std::string why;
        if (nickRefused(&room, client.nickName, client.userId, why)) continue;
        if (!best || room.createdSeq < best->createdSeq) best = &room;
    }
    if (!best) {
        std::string why;
        if (nickRefused(nullptr, client.nickName, client.userId, why))
            return fail(id, FailedOp::JoinRandom, kNickNameRefused, why);
        return fail(id, FailedOp::JoinRandom, kNoRandomMatchFound, "no open room matches");
    }
    enter(id, client, *best, false, FailedOp::JoinRandom, now);
}

void RoomService::onCreate(PeerId id, Client& client, const std::string& name, const RoomOptions& options, FailedOp op,
                           Clock::time_point now) {
    if (!client.room.empty()) return fail(id, op, kOperationInvalid, "already in a room");
    std::string why;
    if (nameRefused(name, why)) return fail(id, op, kOperationInvalid, why);
    if (nickRefused(nullptr, client.nickName, client.userId, why)) return fail(id, op, kNickNameRefused, why);
    if (!name.empty() && rooms_.count(name)) return fail(id, op, kGameIdAlreadyExists, "room \"" + name + "\" exists");
    if (rooms_.size() >= limits_.maxRooms) return fail(id, op, kOperationInvalid, "the server holds its most rooms");
    const std::string roomName = name.empty() ? freshRoomName() : name;
    Room& room = rooms_[roomName];
    room.name = roomName;
    room.options = options;
    room.options.maxPlayers = std::clamp(options.maxPlayers, 0, kMaxRoomPlayers);
    room.properties = options.customProperties;
    room.createdSeq = ++roomSeq_;
    enter(id, client, room, true, op, now);
}

void RoomService::onJoinByName(PeerId id, Client& client, const std::string& name, FailedOp op,
                               const RoomOptions* createWith, const std::string* seatToken, Clock::time_point now) {
    if (!client.room.empty()) return fail(id, op, kOperationInvalid, "already in a room");
    std::string why;
    if (nameRefused(name, why)) return fail(id, op, kOperationInvalid, why);
    // Room names are short; without a limit a client could walk through them.
    if (overJoinRate(client, now)) return fail(id, op, kRateLimited, "too many joins by name; wait a few seconds");
    const auto it = rooms_.find(name);
    if (it == rooms_.end()) {
        if (createWith) return onCreate(id, client, name, *createWith, op, now);
        return fail(id, op, op == FailedOp::Rejoin ? kNotAnInactiveMember : kGameDoesNotExist,
                    "room \"" + name + "\" does not exist");
    }
    Room& room = it->second;
    for (auto& [actor, member] : room.members) {
        if (member.userId != client.userId || expired(room, member, now)) continue;  // the sweep drops expired ones
        if (!seatToken) return fail(id, op, kOperationInvalid, "already a member of \"" + name + "\"; rejoin instead");
        if (*seatToken != member.seatToken)
            return fail(id, op, kNotAnInactiveMember, "the seat token does not match this seat");
        if (nickRefused(&room, client.nickName, client.userId, why)) return fail(id, op, kNickNameRefused, why);
        return rejoin(id, client, room, member);
    }
    if (op == FailedOp::Rejoin)
        return fail(id, op, kNotAnInactiveMember, "not an inactive member of \"" + name + "\" (or too late)");
    if (!room.options.isOpen) return fail(id, op, kGameClosed, "room \"" + name + "\" is closed");
    if (room.options.maxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.maxPlayers)
        return fail(id, op, kGameFull, "room \"" + name + "\" is full");
    if (nickRefused(&room, client.nickName, client.userId, why)) return fail(id, op, kNickNameRefused, why);
    enter(id, client, room, false, op, now);
}

void RoomService::enter(PeerId id, Client& client, Room& room, bool created, FailedOp op, Clock::time_point) {
    Member member;
    member.actor = room.nextActor++;
    member.peer = id;
    member.userId = client.userId;
    member.nickName = client.nickName;
    member.properties = client.properties;
    member.seatToken = freshSeatToken();
    const int actor = member.actor;
    room.members.emplace(actor, member);
    if (!fitsInFrame(room)) {
        room.members.erase(actor);
        if (created) {
            const std::string name = room.name;
            rooms_.erase(name);
        }
        return fail(id, op, kGameFull, "the room cannot describe one more member");
    }
    client.room = room.name;
    client.actor = actor;
    updateMaster(room, actor);
    LogLine(LogLevel::Info, created ? "room_created" : "room_joined")
        .kv("peer", id)
        .kv("room", room.name)
        .kv("actor", actor)
        .kv("members", room.members.size());
    send(id, Joined{stateOf(room), actor, created, room.members.at(actor).seatToken});
    sendToRoom(room, PlayerEntered{playerOf(room.members.at(actor))}, actor);
}

void RoomService::rejoin(PeerId id, Client& client, Room& room, Member& member) {
    // The same user on a new connection takes the seat over, even from a
    // connection the server has not yet seen die.
    if (!member.inactive && member.peer != id) {
        const auto old = clients_.find(member.peer);
        if (old != clients_.end()) {
            old->second.room.clear();
            old->second.actor = 0;
            old->second.peer->deliver(frameOf(LeftRoom{}));
        }
    }
    member.inactive = false;
    member.peer = id;
    member.nickName = client.nickName.empty() ? member.nickName : client.nickName;
    client.room = room.name;
    client.actor = member.actor;
    updateMaster(room, member.actor);
    LogLine(LogLevel::Info, "room_rejoined").kv("peer", id).kv("room", room.name).kv("actor", member.actor);
    send(id, Joined{stateOf(room), member.actor, false, member.seatToken});
    sendToRoom(room, PlayerEntered{playerOf(member)}, member.actor);
}

void RoomService::onLeave(PeerId id, Client& client, bool becomeInactive, Clock::time_point now) {
    if (client.room.empty()) return send(id, Error{kOperationInvalid, "not in a room"});
    detach(client, becomeInactive, now);
    send(id, LeftRoom{});
}

void RoomService::detach(Client& client, bool becomeInactive, Clock::time_point now) {
    const auto roomIt = rooms_.find(client.room);
    const int actor = client.actor;
    client.room.clear();
    client.actor = 0;
    if (roomIt == rooms_.end()) return;
    Room& room = roomIt->second;
    const auto memberIt = room.members.find(actor);
    if (memberIt == room.members.end()) return;
    Member& member = memberIt->second;
    RealtimePlayer left = playerOf(member);
    if (becomeInactive && room.options.playerTtlMs > 0) {
        member.inactive = true;
        member.peer = 0;
        member.inactiveSince = now;
        left.isInactive = true;
    } else {
        room.members.erase(memberIt);
    }
    if (room.activeCount() == 0) room.emptySince = now;
    LogLine(LogLevel::Info, "room_left").kv("room", room.name).kv("actor", actor).kv("inactive", left.isInactive ? 1 : 0);
    sendToRoom(room, PlayerLeft{left});
    updateMaster(room);
    if (room.members.empty() && room.options.emptyRoomTtlMs == 0) rooms_.erase(roomIt);
}

void RoomService::updateMaster(Room& room, int joiningActor) {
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

void RoomService::onSetRoom(PeerId id, Client& client, const SetRoom& m) {
    const auto it = rooms_.find(client.room);
    if (it == rooms_.end()) return send(id, Error{kOperationInvalid, "not in a room"});
    Room& room = it->second;
    PropertyTable merged = room.properties;
    for (const auto& [key, value] : m.properties) merged[key] = value;
    if (merged.size() > kMaxProperties)
        return send(id, Error{kOperationInvalid, "a room holds at most " + std::to_string(kMaxProperties) + " properties"});
    std::swap(room.properties, merged);
    if (!fitsInFrame(room)) {
        std::swap(room.properties, merged);
        return send(id, Error{kOperationInvalid, "room properties too large"});
    }
    if (m.open) room.options.isOpen = *m.open;
    if (m.visible) room.options.isVisible = *m.visible;
    sendToRoom(room, RoomPropertiesChanged{m.properties, m.open, m.visible});
}

void RoomService::onSetPlayer(PeerId id, Client& client, const SetPlayer& m) {
    const auto it = rooms_.find(client.room);
    Room* room = it == rooms_.end() ? nullptr : &it->second;
    if (m.nickName) {
        std::string why;
        if (nickRefused(room, *m.nickName, client.userId, why)) return fail(id, FailedOp::SetPlayer, kNickNameRefused, why);
    }
    PropertyTable merged = client.properties;
    for (const auto& [key, value] : m.properties) merged[key] = value;
    if (merged.size() > kMaxProperties)
        return send(id, Error{kOperationInvalid, "a player holds at most " + std::to_string(kMaxProperties) + " properties"});
    if (room) {
        Member& member = room->members.at(client.actor);
        std::swap(member.properties, merged);
        if (!fitsInFrame(*room)) {
            std::swap(member.properties, merged);
            return send(id, Error{kOperationInvalid, "player properties too large"});
        }
        if (m.nickName) member.nickName = *m.nickName;
        client.properties = member.properties;
    } else {
        client.properties = std::move(merged);
    }
    if (m.nickName) client.nickName = *m.nickName;
    if (!room) return;
    sendToRoom(*room, PlayerPropertiesChanged{client.actor, m.nickName, m.properties});
}

void RoomService::onRaise(Client& client, const Raise& m) {
    const auto it = rooms_.find(client.room);
    if (it == rooms_.end()) return;  // as a room of one: nobody to hear it
    // The sender is who the connection is, whatever the frame claimed.
    sendToRoom(it->second, Event{m.code, m.payload, client.actor, client.userId}, client.actor);
}

void RoomService::disconnect(PeerId id, Clock::time_point now) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    if (!it->second.room.empty()) detach(it->second, true, now);
    clients_.erase(it);
}

void RoomService::disconnectAll(const std::string& reason) {
    for (auto& [id, client] : clients_) client.peer->disconnect(reason);
}

void RoomService::sweep(Clock::time_point now) {
    for (auto roomIt = rooms_.begin(); roomIt != rooms_.end();) {
        Room& room = roomIt->second;
        std::vector<RealtimePlayer> dropped;
        for (auto it = room.members.begin(); it != room.members.end();) {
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
        if (empty && !waitingForSomeone &&
            now - room.emptySince >= std::chrono::milliseconds(room.options.emptyRoomTtlMs)) {
            LogLine(LogLevel::Info, "room_deleted").kv("room", room.name);
            roomIt = rooms_.erase(roomIt);
        } else {
            ++roomIt;
        }
    }
}

RoomServiceStats RoomService::stats() const {
    RoomServiceStats s;
    s.rooms = rooms_.size();
    s.clients = clients_.size();
    for (const auto& [name, room] : rooms_) s.members += room.members.size();
    return s;
}

std::string RoomService::freshRoomName() {
    // Letters only and no look-alikes, so a name can be read out to a friend.
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    for (;;) {
        std::string name;
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(random_)];
        if (!rooms_.count(name)) return name;
    }
}

std::string RoomService::freshSeatToken() {
    // Straight from the system's entropy: room names come from a seeded
    // generator whose outputs every client sees.
    std::random_device entropy;
    std::string token;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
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
    for (const auto& [actor, member] : room.members) s.players.push_back(playerOf(member));
    return s;
}

}  // namespace parvanta::server
