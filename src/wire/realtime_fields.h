// Every message of the realtime protocol, described once: its fields in the
// order they travel, with each one's key, bounds and whether it must be
// there. The codec runs the same description with a writer (encode) and a
// reader (decode, bounds checked), so the two cannot drift apart.
//
// A visitor V offers, for key `k`:
//   integer(k, value&, Range, Presence)       boolean(k, bool&, Presence)
//   text(k, string&, maxBytes, Presence)      name(k, string&, Presence)
//   flag(k, optional<bool>&)                  optionalName(k, optional<string>&)
//   properties(k, PropertyTable&)             payload(k, EventPayload&)
//   keyList(k, vector<string>&)               choice(k, enum&, names)
//   object(k, T&)                             list(k, vector<T>&, maxItems)
// where the last two describe T with its own fields().
// Internal to the codec (realtime_codec.cpp).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "wire/realtime_codec.h"

namespace parvanta::wire::fields {

enum class Presence {
    Required,  // written always; a frame without it is refused
    Optional,  // written always; may be missing from a frame
    WhenSet,   // written only when set (a number above 0, a text not empty); may be missing
};
using enum Presence;

struct Range {
    std::int64_t lo;
    std::int64_t hi;
};

inline constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
inline constexpr Range kCount{0, kIntMax};
inline constexpr Range kActor{1, kIntMax};
inline constexpr Range kActorOrNone{0, kIntMax};
inline constexpr Range kRoomPlayers{0, 255};
inline constexpr Range kCode{0, 255};
inline constexpr Range kShort{std::numeric_limits<short>::min(), std::numeric_limits<short>::max()};
inline constexpr Range kAnyTime{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
inline constexpr std::size_t kMaxRoomPlayers = 255;

inline constexpr std::string_view kFailedOpNames[] = {"joinRandom", "create", "join", "joinOrCreate", "rejoin",
                                                      "setPlayer"};

// M is one of T..., read or written (const).
template <class M, class... T>
concept Of = (std::same_as<std::remove_const_t<M>, T> || ...);

// --- values inside messages

template <class V, Of<RoomOptions> M>
void describe(V& v, M& o) {
    v.integer("maxPlayers", o.maxPlayers, kRoomPlayers, Required);
    v.boolean("visible", o.isVisible, Required);
    v.boolean("open", o.isOpen, Required);
    v.integer("playerTtlMs", o.playerTtlMs, kCount, Required);
    v.integer("emptyRoomTtlMs", o.emptyRoomTtlMs, kCount, Required);
    v.properties("props", o.customProperties);
    v.keyList("lobbyProps", o.lobbyProperties);
    v.boolean("cleanupCacheOnLeave", o.cleanupCacheOnLeave, Optional);
    v.boolean("broadcastPropsChangeToAll", o.broadcastPropsChangeToAll, Optional);
}

// isLocal does not travel: the receiving client sets it.
template <class V, Of<RealtimePlayer> M>
void describe(V& v, M& p) {
    v.integer("actor", p.actorNumber, kActor, Required);
    v.name("nick", p.nickName, Required);
    v.name("userId", p.userId, Required);
    v.properties("props", p.properties);
    v.boolean("inactive", p.isInactive, Optional);
}

template <class V, Of<RoomState> M>
void describe(V& v, M& r) {
    v.name("name", r.name, Required);
    v.integer("maxPlayers", r.maxPlayers, kRoomPlayers, Required);
    v.boolean("open", r.isOpen, Required);
    v.boolean("visible", r.isVisible, Required);
    v.integer("master", r.masterActor, kCount, Required);
    v.properties("props", r.properties);
    v.list("players", r.players, kMaxRoomPlayers);
}

// --- client to server

template <class V, Of<Hello> M>
void describe(V& v, M& m) {
    v.integer("v", m.version, kCount, Required);
    v.name("userId", m.userId, Required);
    v.name("nick", m.nickName, Required);
    v.name("gameVersion", m.gameVersion, Optional);
    v.properties("props", m.properties);
    v.integer("keepAliveMs", m.keepAliveMs, kCount, WhenSet);
    v.text("secret", m.secret, kMaxSecretLength, WhenSet);
}

template <class V, Of<JoinLobby, LobbyJoined> M>
void describe(V& v, M& m) {
    v.name("lobby", m.lobby, Optional);
}

template <class V, Of<JoinRandom> M>
void describe(V& v, M& m) {
    v.properties("expected", m.expected);
    v.integer("maxPlayers", m.maxPlayers, kRoomPlayers, Optional);
}

template <class V, Of<CreateRoom> M>
void describe(V& v, M& m) {
    v.name("name", m.name, Optional);  // empty: the server names it
    v.object("options", m.options);
}

template <class V, Of<JoinRoom> M>
void describe(V& v, M& m) {
    v.name("name", m.name, Required);
}

template <class V, Of<JoinOrCreate> M>
void describe(V& v, M& m) {
    v.name("name", m.name, Required);
    v.object("options", m.options);
}

template <class V, Of<Rejoin> M>
void describe(V& v, M& m) {
    v.name("name", m.name, Required);
    v.name("seatToken", m.seatToken, Optional);
}

template <class V, Of<LeaveRoom> M>
void describe(V& v, M& m) {
    v.boolean("inactive", m.becomeInactive, Optional);
}

template <class V, Of<SetRoom> M>
void describe(V& v, M& m) {
    v.flag("open", m.open);
    v.flag("visible", m.visible);
    v.properties("props", m.properties);
}

template <class V, Of<SetPlayer> M>
void describe(V& v, M& m) {
    v.optionalName("nick", m.nickName);
    v.properties("props", m.properties);
}

template <class V, Of<Raise> M>
void describe(V& v, M& m) {
    v.integer("code", m.code, kCode, Required);
    v.payload("data", m.payload);
    v.boolean("reliable", m.reliable, Optional);
}

template <class V, Of<Ping, Pong> M>
void describe(V& v, M& m) {
    v.integer("t", m.clientTime, kAnyTime, Optional);
}

// --- server to client

template <class V, Of<Welcome> M>
void describe(V& v, M& m) {
    v.integer("v", m.version, kCount, Required);
}

template <class V, Of<Joined> M>
void describe(V& v, M& m) {
    v.object("room", m.room);
    v.integer("actor", m.actorNumber, kActor, Required);
    v.boolean("created", m.created, Optional);
    v.name("seatToken", m.seatToken, Optional);
}

template <class V, Of<OpFailed> M>
void describe(V& v, M& m) {
    v.choice("op", m.op, kFailedOpNames);
    v.integer("code", m.code, kShort, Required);
    v.text("message", m.message, kMaxTextPayload, Optional);
    v.name("room", m.room, WhenSet);
    v.text("server", m.server, kMaxServerAddress, WhenSet);
}

template <class V, Of<PlayerEntered, PlayerLeft> M>
void describe(V& v, M& m) {
    v.object("player", m.player);
}

template <class V, Of<MasterSwitched> M>
void describe(V& v, M& m) {
    v.integer("actor", m.actorNumber, kActorOrNone, Required);
}

template <class V, Of<RoomPropertiesChanged> M>
void describe(V& v, M& m) {
    v.properties("props", m.properties);
    v.flag("open", m.open);
    v.flag("visible", m.visible);
}

template <class V, Of<PlayerPropertiesChanged> M>
void describe(V& v, M& m) {
    v.integer("actor", m.actorNumber, kActor, Required);
    v.optionalName("nick", m.nickName);
    v.properties("props", m.properties);
}

template <class V, Of<Event> M>
void describe(V& v, M& m) {
    v.integer("code", m.code, kCode, Required);
    v.payload("data", m.payload);
    v.integer("sender", m.senderActor, kActorOrNone, Required);  // stamped by the server
    v.name("senderUserId", m.senderUserId, Optional);
}

template <class V, Of<LeftRoom> M>
void describe(V&, M&) {}

template <class V, Of<Error> M>
void describe(V& v, M& m) {
    v.integer("code", m.code, kShort, Required);
    v.text("message", m.message, kMaxTextPayload, Optional);
}

}  // namespace parvanta::wire::fields
