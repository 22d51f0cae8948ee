// The wire protocol between a device and parvanta-server, version 1: every
// message the realtime service exchanges, as typed values, and their one
// encoding (one JSON object per WebSocket text frame; docs/protocol.md).
// Client and server, native and WebAssembly, encode and decode through these
// functions only, so the two ends cannot disagree on a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wire/realtime_types.h"
#include "wire/social_messages.h"

namespace parvanta::wire {

inline constexpr int kProtocolVersion = 1;
// Match messages are tiny; anything larger is refused before it is parsed.
inline constexpr std::size_t kMaxFrameBytes = 16 * 1024;
inline constexpr std::size_t kMaxTextPayload = 4 * 1024;
inline constexpr std::size_t kMaxProperties = 32;
inline constexpr std::size_t kMaxNameLength = 64;
inline constexpr std::size_t kMaxSecretLength = 128;
// A process's address as clients reach it: ws://host:port/path.
inline constexpr std::size_t kMaxServerAddress = 256;
// Key bounds of a client frame, checked while it is parsed (the parser stops
// at the first key past one). The largest fair frames (`create` with a full
// property table, `hello`) hold under 50 keys; an object's own fields plus a
// full property table fit in one object.
inline constexpr std::size_t kMaxObjectMembers = kMaxProperties + 8;
inline constexpr std::size_t kMaxFrameKeys = 96;
// Keys a client frame may carry that its kind does not read (counting every
// key nested under one): a little room for fields a newer client adds, none
// for padding a frame with keys the server would only skip.
inline constexpr std::size_t kMaxUnknownKeys = 8;
static_assert(kMaxFrameKeys >= kMaxObjectMembers + 2 * kMaxUnknownKeys);
// Array items of a client frame are bounded as its members are: one array
// holds at most as many as one object, all arrays together as many as its
// keys. The longest fair array (`lobbyProps`) names at most kMaxProperties.
inline constexpr std::size_t kMaxArrayItems = kMaxObjectMembers;
inline constexpr std::size_t kMaxFrameArrayItems = kMaxFrameKeys;
static_assert(kMaxArrayItems >= kMaxProperties);

// The HTTP path of the WebSocket upgrade; parvanta-server serves nothing
// else as a WebSocket. A ws:// address without a path means this one.
inline constexpr std::string_view kRealtimePath = "/ws";

// Join failure codes, as the game's callbacks receive them.
inline constexpr short kGameDoesNotExist = 32758;
inline constexpr short kGameFull = 32765;
inline constexpr short kGameClosed = 32764;
inline constexpr short kNoRandomMatchFound = 32760;
inline constexpr short kGameIdAlreadyExists = 32766;
inline constexpr short kNickNameRefused = 32700;  // "_BOT" in it, or already worn in the room
inline constexpr short kRateLimited = 32701;      // too many joins by name
inline constexpr short kNotAnInactiveMember = 32748;  // rejoin: no such member, or its time ran out
inline constexpr short kIdentityRefused = 32702;  // hello: the user id is bound to another secret
// The room is held by another process of the same deployment: the failure
// names it (`OpFailed::server`, `OpFailed::room`) and the client joins there.
inline constexpr short kRoomElsewhere = 32709;
inline constexpr short kOperationInvalid = -2;

// --- client to server ("op")
struct Hello {
    int version = kProtocolVersion;
    std::string userId;
    std::string nickName;
    std::string gameVersion;
    PropertyTable properties;  // the local player's properties
    // How long the app may stay in the background, silent, before the
    // connection (and with it the seat) is given up; 0: the server's own
    // idle limit.
    int keepAliveMs = 0;
    // Proves the user id is this device's: the first hello that brings one
    // binds the id to it, and the server then refuses the id without it.
    // Empty: none (an id that was never bound still passes).
    std::string secret = {};
};
struct JoinLobby {
    std::string lobby;
};
struct JoinRandom {
    PropertyTable expected;  // rooms whose properties hold all of these
    int maxPlayers = 0;      // 0: any
};
struct CreateRoom {
    std::string name;  // empty: the server names it
    RoomOptions options;
};
struct JoinRoom {
    std::string name;
};
struct JoinOrCreate {
    std::string name;
    RoomOptions options;
};
struct Rejoin {
    std::string name;  // the room this user was an inactive member of
    std::string seatToken = {};  // from the Joined that gave this seat; proves the seat is ours
};
struct LeaveRoom {
    bool becomeInactive = false;
};
struct SetRoom {
    std::optional<bool> open;
    std::optional<bool> visible;
    PropertyTable properties;
};
struct SetPlayer {
    std::optional<std::string> nickName;
    PropertyTable properties;
};
struct Raise {
    std::uint8_t code = 0;
    EventPayload payload;
    bool reliable = true;
};
struct Ping {
    std::int64_t clientTime = 0;
};

// The social services' requests (social_messages.h) follow the room ones.
using ClientMessage =
    std::variant<Hello, JoinLobby, JoinRandom, CreateRoom, JoinRoom, JoinOrCreate, Rejoin, LeaveRoom, SetRoom, SetPlayer,
                 Raise, Ping, Subscribe, SetStatus, SendPrivateMessage, RequestFriend, AnswerFriendRequest, RemoveFriend,
                 ListFriends, ReportScore, ShowLeaderboard, ReportUsage>;

// --- server to client ("ev")
struct Welcome {
    int version = kProtocolVersion;
};
struct LobbyJoined {
    std::string lobby;
};
struct Joined {
    RoomState room;  // players include the local one (isLocal set by the client)
    int actorNumber = 0;
    bool created = false;
    // Secret to this member: a rejoin must present it, so knowing a user id
    // (every member sees them) is not enough to take a seat.
    std::string seatToken = {};
};
enum class FailedOp : std::uint8_t { JoinRandom, Create, Join, JoinOrCreate, Rejoin, SetPlayer };
struct OpFailed {
    FailedOp op = FailedOp::Join;
    short code = 0;
    std::string message;
    // kRoomElsewhere only: the room to join, and the address (ws:// or
    // wss://) of the process that holds it.
    std::string room = {};
    std::string server = {};
};
struct PlayerEntered {
    RealtimePlayer player;
};
struct PlayerLeft {
    RealtimePlayer player;  // isInactive: still a member, may come back
};
struct MasterSwitched {
    int actorNumber = 0;
};
struct RoomPropertiesChanged {
    PropertyTable properties;
    std::optional<bool> open;
    std::optional<bool> visible;
};
struct PlayerPropertiesChanged {
    int actorNumber = 0;
    std::optional<std::string> nickName;
    PropertyTable properties;
};
struct Event {
    std::uint8_t code = 0;
    EventPayload payload;
    int senderActor = 0;  // stamped by the server
    std::string senderUserId;
};
struct LeftRoom {};
struct Error {
    short code = 0;
    std::string message;
};
struct Pong {
    std::int64_t clientTime = 0;
};

using ServerMessage =
    std::variant<Welcome, LobbyJoined, Joined, OpFailed, PlayerEntered, PlayerLeft, MasterSwitched, RoomPropertiesChanged,
                 PlayerPropertiesChanged, Event, LeftRoom, Error, Pong, Subscribed, FriendStatus, PrivateMessage,
                 FriendAdded, FriendRemoved, FriendList, Leaderboard, UsageStored, SocialFailed>;

std::string encode(const ClientMessage& message);
std::string encode(const ServerMessage& message);
// The same text appended to `out`: a frame put together around it (the
// server's WebSocket header) needs no second copy.
void encodeInto(const ServerMessage& message, std::string& out);

// The kind's name as it travels ("op" or "ev" field), for logs and metrics.
std::string_view kindName(const ClientMessage& message);
std::string_view kindName(const ServerMessage& message);

// Nothing, with a one-line reason in `error`, for a frame that is too large,
// not JSON, not an object, of an unknown kind, or missing or mistyping a field.
// A client frame is also refused past the key and item bounds above; a
// server frame (the server's own, and newer servers may add fields) only past
// kMaxObjectMembers and, in one array, kMaxRoomPlayers.
std::optional<ClientMessage> decodeClient(std::string_view frame, std::string* error = nullptr);
std::optional<ServerMessage> decodeServer(std::string_view frame, std::string* error = nullptr);

}  // namespace parvanta::wire
