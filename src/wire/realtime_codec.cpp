// Field names and shapes are documented in docs/protocol.md; keep the two in
// step. Unknown members are ignored so that a later minor addition does not
// break an older peer (and so a client's own "sender" field means nothing).
#include "wire/realtime_codec.h"
#include "wire/overloaded.h"

#include <limits>
#include <type_traits>

#include "wire/json.h"

namespace parvanta::wire {

namespace {

using json::Value;

// ---------------------------------------------------------------- writing

Value propertiesValue(const PropertyTable& table) {
    json::Object object;
    object.reserve(table.size());
    for (const auto& [key, value] : table) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) object.push_back({key, Value(*i)});
        else object.push_back({key, Value(std::get<std::string>(value))});
    }
    return Value(std::move(object));
}

void setPayload(Value& out, const EventPayload& payload) {
    if (const auto* i = std::get_if<std::int32_t>(&payload)) out.set("data", Value(*i));
    else if (const auto* s = std::get_if<std::string>(&payload)) out.set("data", Value(*s));
}

Value optionsValue(const RoomOptions& o) {
    Value v;
    v.set("maxPlayers", o.maxPlayers);
    v.set("visible", o.isVisible);
    v.set("open", o.isOpen);
    v.set("playerTtlMs", o.playerTtlMs);
    v.set("emptyRoomTtlMs", o.emptyRoomTtlMs);
    v.set("props", propertiesValue(o.customProperties));
    json::Array lobbyProps;
    for (const std::string& key : o.lobbyProperties) lobbyProps.emplace_back(key);
    v.set("lobbyProps", Value(std::move(lobbyProps)));
    v.set("cleanupCacheOnLeave", o.cleanupCacheOnLeave);
    v.set("broadcastPropsChangeToAll", o.broadcastPropsChangeToAll);
    return v;
}

Value playerValue(const RealtimePlayer& p) {
    Value v;
    v.set("actor", p.actorNumber);
    v.set("nick", p.nickName);
    v.set("userId", p.userId);
    v.set("props", propertiesValue(p.properties));
    v.set("inactive", p.isInactive);
    return v;
}

Value roomValue(const RoomState& r) {
    Value v;
    v.set("name", r.name);
    v.set("maxPlayers", r.maxPlayers);
    v.set("open", r.isOpen);
    v.set("visible", r.isVisible);
    v.set("master", r.masterActor);
    v.set("props", propertiesValue(r.properties));
    json::Array players;
    for (const RealtimePlayer& p : r.players) players.push_back(playerValue(p));
    v.set("players", Value(std::move(players)));
    return v;
}

Value tagged(const char* key, std::string_view kind) {
    Value v;
    v.set(key, kind);
    return v;
}

// ---------------------------------------------------------------- reading

// Every key of `value` and of what it holds.
std::size_t keysWithin(const Value& value) {
    std::size_t keys = 0;
    if (value.isObject())
        for (const json::Member& m : value.asObject()) keys += 1 + keysWithin(m.value);
    else if (value.isArray())
        for (const Value& item : value.asArray()) keys += keysWithin(item);
    return keys;
}

// Reads the members of one object, remembering the first fault by name.
// When done it adds the keys it was never asked for (and everything under
// them) to `unknownKeys`, shared by all the Fields of one frame.
class Fields {
public:
    Fields(const Value& object, std::string& error, std::size_t& unknownKeys)
        : object_(object), error_(error), unknownKeys_(unknownKeys) {}
    Fields(const Value& object, Fields& parent, std::string context)
        : object_(object), error_(parent.error_), unknownKeys_(parent.unknownKeys_), context_(std::move(context)) {}
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;
    ~Fields() {
        if (!object_.isObject()) return;
        const json::Object& members = object_.asObject();
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!(read_ & (std::uint64_t{1} << i))) unknownKeys_ += 1 + keysWithin(members[i].value);
    }

    bool ok() const { return error_.empty(); }

    bool fail(const std::string& why) {
        if (error_.empty()) error_ = (context_.empty() ? "" : context_ + ": ") + why;
        return false;
    }

    const Value* get(const char* key, bool required) {
        const Value* v = nullptr;
        if (object_.isObject()) {
            const json::Object& members = object_.asObject();
            for (std::size_t i = 0; i < members.size() && !v; ++i)
                if (members[i].key == key) v = &members[i].value, read_ |= std::uint64_t{1} << i;
        }
        if (v && v->isNull()) v = nullptr;
        if (!v && required) fail(std::string("field '") + key + "' is missing");
        return v;
    }

    template <class T>
    bool integer(const char* key, T& out, std::int64_t lo, std::int64_t hi, bool required = true) {
        const Value* v = get(key, required);
        if (!v) return !required;
        if (!v->isInt()) return fail(std::string("field '") + key + "' must be an integer");
        if (v->asInt() < lo || v->asInt() > hi)
            return fail(std::string("field '") + key + "' is out of range " + std::to_string(lo) + ".." +
                        std::to_string(hi));
        out = static_cast<T>(v->asInt());
        return true;
    }

    bool boolean(const char* key, bool& out, bool required = true) {
        const Value* v = get(key, required);
        if (!v) return !required;
        if (!v->isBool()) return fail(std::string("field '") + key + "' must be true or false");
        out = v->asBool();
        return true;
    }

    bool optionalBoolean(const char* key, std::optional<bool>& out) {
        bool b = false;
        if (!get(key, false)) return ok();
        if (!boolean(key, b)) return false;
        out = b;
        return true;
    }

    bool text(const char* key, std::string& out, std::size_t maxLength, bool required = true) {
        const Value* v = get(key, required);
        if (!v) return !required;
        if (!v->isString()) return fail(std::string("field '") + key + "' must be a string");
        if (v->asString().size() > maxLength)
            return fail(std::string("field '") + key + "' is longer than " + std::to_string(maxLength) + " bytes");
        out = v->asString();
        return true;
    }

    bool name(const char* key, std::string& out, bool required = true) {
        return text(key, out, kMaxNameLength, required);
    }

    bool optionalName(const char* key, std::optional<std::string>& out) {
        std::string s;
        if (!get(key, false)) return ok();
        if (!name(key, s)) return false;
        out = std::move(s);
        return true;
    }

    bool properties(const char* key, PropertyTable& out, bool required = false) {
        const Value* v = get(key, required);
        if (!v) return !required;
        if (!v->isObject()) return fail(std::string("field '") + key + "' must be an object");
        const json::Object& members = v->asObject();
        if (members.size() > kMaxProperties)
            return fail(std::string("field '") + key + "' has more than " + std::to_string(kMaxProperties) +
                        " properties");
        for (const json::Member& m : members) {
            if (m.key.empty() || m.key.size() > kMaxNameLength)
                return fail(std::string("field '") + key + "' has a key of bad length");
            if (m.value.isInt()) {
                const std::int64_t i = m.value.asInt();
                if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                    return fail(std::string("property '") + m.key + "' is out of 32-bit range");
                out[m.key] = static_cast<std::int32_t>(i);
            } else if (m.value.isString()) {
                if (m.value.asString().size() > kMaxTextPayload)
                    return fail(std::string("property '") + m.key + "' is too long");
                out[m.key] = m.value.asString();
            } else {
                return fail(std::string("property '") + m.key + "' must be an integer or a string");
            }
        }
        return true;
    }

    bool payload(EventPayload& out) {
        const Value* v = get("data", false);
        if (!v) return ok();
        if (v->isInt()) {
            const std::int64_t i = v->asInt();
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                return fail("field 'data' is out of 32-bit range");
            out = static_cast<std::int32_t>(i);
            return true;
        }
        if (v->isString()) {
            if (v->asString().size() > kMaxTextPayload)
                return fail("field 'data' is longer than " + std::to_string(kMaxTextPayload) + " bytes");
            out = v->asString();
            return true;
        }
        return fail("field 'data' must be an integer or a string");
    }

    const Value* object(const char* key, bool required = true) {
        const Value* v = get(key, required);
        if (v && !v->isObject()) {
            fail(std::string("field '") + key + "' must be an object");
            return nullptr;
        }
        return v;
    }

private:
    const Value& object_;
    std::string& error_;
    std::size_t& unknownKeys_;
    std::string context_;
    std::uint64_t read_ = 0;  // bit i: member i was asked for
    static_assert(kMaxObjectMembers <= 64, "one bit per member");
};

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kShortMin = std::numeric_limits<short>::min();
constexpr std::int64_t kShortMax = std::numeric_limits<short>::max();
constexpr std::int64_t kMaxRoomPlayers = 255;

bool readOptions(Fields& f, RoomOptions& o) {
    const Value* v = f.object("options");
    if (!v) return false;
    Fields g(*v, f, "options");
    g.integer("maxPlayers", o.maxPlayers, 0, kMaxRoomPlayers);
    g.boolean("visible", o.isVisible);
    g.boolean("open", o.isOpen);
    g.integer("playerTtlMs", o.playerTtlMs, 0, kIntMax);
    g.integer("emptyRoomTtlMs", o.emptyRoomTtlMs, 0, kIntMax);
    g.properties("props", o.customProperties);
    if (const Value* lobby = g.get("lobbyProps", false)) {
        if (!lobby->isArray()) return g.fail("field 'lobbyProps' must be an array");
        if (lobby->asArray().size() > kMaxProperties) return g.fail("field 'lobbyProps' has too many keys");
        for (const Value& key : lobby->asArray()) {
            if (!key.isString() || key.asString().size() > kMaxNameLength)
                return g.fail("field 'lobbyProps' must hold short strings");
            o.lobbyProperties.push_back(key.asString());
        }
    }
    g.boolean("cleanupCacheOnLeave", o.cleanupCacheOnLeave, false);
    g.boolean("broadcastPropsChangeToAll", o.broadcastPropsChangeToAll, false);
    return g.ok();
}

bool readPlayer(const Value& v, RealtimePlayer& p, Fields& parent, const char* context) {
    if (!v.isObject()) return parent.fail(std::string(context) + " must be an object");
    Fields g(v, parent, context);
    g.integer("actor", p.actorNumber, 1, kIntMax);
    g.name("nick", p.nickName);
    g.name("userId", p.userId);
    g.properties("props", p.properties);
    g.boolean("inactive", p.isInactive, false);
    return g.ok();
}

bool readRoom(const Value& v, RoomState& r, Fields& parent) {
    Fields g(v, parent, "room");
    g.name("name", r.name);
    g.integer("maxPlayers", r.maxPlayers, 0, kMaxRoomPlayers);
    g.boolean("open", r.isOpen);
    g.boolean("visible", r.isVisible);
    g.integer("master", r.masterActor, 0, kIntMax);
    g.properties("props", r.properties);
    if (!g.ok()) return false;
    const Value* players = g.get("players", true);
    if (!players) return false;
    if (!players->isArray() || players->asArray().size() > kMaxRoomPlayers)
        return g.fail("field 'players' must be an array of at most " + std::to_string(kMaxRoomPlayers));
    for (const Value& item : players->asArray()) {
        RealtimePlayer p;
        if (!readPlayer(item, p, g, "room.players[]")) return false;
        r.players.push_back(std::move(p));
    }
    return true;
}

constexpr const char* kFailedOpNames[] = {"joinRandom", "create", "join", "joinOrCreate", "rejoin", "setPlayer"};

struct FrameLimits {
    json::ParseLimits parse;
    std::size_t maxUnknownKeys;
};

// Client frames come from anyone; server frames from our own server, whose
// newer versions may add fields to every player of a room.
const FrameLimits kClientFrameLimits{{kMaxFrameBytes, 8, kMaxObjectMembers, kMaxFrameKeys}, kMaxUnknownKeys};
const FrameLimits kServerFrameLimits{{kMaxFrameBytes, 8, kMaxObjectMembers, kMaxFrameBytes},
                                     std::numeric_limits<std::size_t>::max()};

// Parses the frame and hands the kind tag to `decodeKind`.
template <class Message, class Decode>
std::optional<Message> decodeFrame(std::string_view frame, std::string* error, const char* tagKey,
                                   const FrameLimits& limits, Decode decodeKind) {
    std::string why;
    std::optional<Message> result;
    if (frame.size() > kMaxFrameBytes) {
        why = "frame of " + std::to_string(frame.size()) + " bytes is over the limit of " +
              std::to_string(kMaxFrameBytes);
    } else if (std::optional<Value> root = json::parse(frame, &why, limits.parse)) {
        if (!root->isObject()) {
            why = "frame is not a JSON object";
        } else {
            std::size_t unknownKeys = 0;
            {
                Fields f(*root, why, unknownKeys);
                const Value* tag = f.get(tagKey, false);
                if (!tag || !tag->isString()) {
                    why = std::string("field '") + tagKey + "' is missing";
                } else {
                    result = decodeKind(tag->asString(), f);
                    if (!why.empty()) result.reset();
                    else if (!result) why = std::string("unknown ") + tagKey + " '" + tag->asString() + "'";
                }
            }
            if (result && unknownKeys > limits.maxUnknownKeys) {
                why = std::to_string(unknownKeys) + " unknown keys, more than " + std::to_string(limits.maxUnknownKeys);
                result.reset();
            }
        }
    } else {
        why = "not JSON: " + why;
    }
    if (!result && error) *error = why;
    return result;
}

}  // namespace

std::string_view kindName(const ClientMessage& message) {
    constexpr std::string_view names[] = {"hello", "joinLobby", "joinRandom", "create",   "join",      "joinOrCreate",
                                          "rejoin", "leave",    "setRoom",    "setPlayer", "raise",     "ping"};
    static_assert(std::size(names) == std::variant_size_v<ClientMessage>);
    return names[message.index()];
}

std::string_view kindName(const ServerMessage& message) {
    constexpr std::string_view names[] = {"welcome",       "lobbyJoined",  "joined",      "opFailed", "playerEntered",
                                          "playerLeft",    "masterSwitched", "roomChanged", "playerChanged", "event",
                                          "leftRoom",      "error",        "pong"};
    static_assert(std::size(names) == std::variant_size_v<ServerMessage>);
    return names[message.index()];
}

std::string encode(const ClientMessage& message) {
    Value v = tagged("op", kindName(message));
    std::visit(Overloaded{
                   [&](const Hello& m) {
                       v.set("v", m.version);
                       v.set("userId", m.userId);
                       v.set("nick", m.nickName);
                       v.set("gameVersion", m.gameVersion);
                       v.set("props", propertiesValue(m.properties));
                       if (m.keepAliveMs > 0) v.set("keepAliveMs", m.keepAliveMs);
                       if (!m.secret.empty()) v.set("secret", m.secret);
                   },
                   [&](const JoinLobby& m) { v.set("lobby", m.lobby); },
                   [&](const JoinRandom& m) {
                       v.set("expected", propertiesValue(m.expected));
                       v.set("maxPlayers", m.maxPlayers);
                   },
                   [&](const CreateRoom& m) {
                       v.set("name", m.name);
                       v.set("options", optionsValue(m.options));
                   },
                   [&](const JoinRoom& m) { v.set("name", m.name); },
                   [&](const JoinOrCreate& m) {
                       v.set("name", m.name);
                       v.set("options", optionsValue(m.options));
                   },
                   [&](const Rejoin& m) {
                       v.set("name", m.name);
                       v.set("seatToken", m.seatToken);
                   },
                   [&](const LeaveRoom& m) { v.set("inactive", m.becomeInactive); },
                   [&](const SetRoom& m) {
                       if (m.open) v.set("open", *m.open);
                       if (m.visible) v.set("visible", *m.visible);
                       v.set("props", propertiesValue(m.properties));
                   },
                   [&](const SetPlayer& m) {
                       if (m.nickName) v.set("nick", *m.nickName);
                       v.set("props", propertiesValue(m.properties));
                   },
                   [&](const Raise& m) {
                       v.set("code", static_cast<int>(m.code));
                       setPayload(v, m.payload);
                       v.set("reliable", m.reliable);
                   },
                   [&](const Ping& m) { v.set("t", m.clientTime); },
               },
               message);
    return json::write(v);
}

std::string encode(const ServerMessage& message) {
    Value v = tagged("ev", kindName(message));
    std::visit(Overloaded{
                   [&](const Welcome& m) { v.set("v", m.version); },
                   [&](const LobbyJoined& m) { v.set("lobby", m.lobby); },
                   [&](const Joined& m) {
                       v.set("room", roomValue(m.room));
                       v.set("actor", m.actorNumber);
                       v.set("created", m.created);
                       v.set("seatToken", m.seatToken);
                   },
                   [&](const OpFailed& m) {
                       v.set("op", kFailedOpNames[static_cast<int>(m.op)]);
                       v.set("code", static_cast<int>(m.code));
                       v.set("message", m.message);
                   },
                   [&](const PlayerEntered& m) { v.set("player", playerValue(m.player)); },
                   [&](const PlayerLeft& m) { v.set("player", playerValue(m.player)); },
                   [&](const MasterSwitched& m) { v.set("actor", m.actorNumber); },
                   [&](const RoomPropertiesChanged& m) {
                       v.set("props", propertiesValue(m.properties));
                       if (m.open) v.set("open", *m.open);
                       if (m.visible) v.set("visible", *m.visible);
                   },
                   [&](const PlayerPropertiesChanged& m) {
                       v.set("actor", m.actorNumber);
                       if (m.nickName) v.set("nick", *m.nickName);
                       v.set("props", propertiesValue(m.properties));
                   },
                   [&](const Event& m) {
                       v.set("code", static_cast<int>(m.code));
                       setPayload(v, m.payload);
                       v.set("sender", m.senderActor);
                       v.set("senderUserId", m.senderUserId);
                   },
                   [&](const LeftRoom&) {},
                   [&](const Error& m) {
                       v.set("code", static_cast<int>(m.code));
                       v.set("message", m.message);
                   },
                   [&](const Pong& m) { v.set("t", m.clientTime); },
               },
               message);
    return json::write(v);
}

std::optional<ClientMessage> decodeClient(std::string_view frame, std::string* error) {
    return decodeFrame<ClientMessage>(
        frame, error, "op", kClientFrameLimits, [](const std::string& op, Fields& f) -> std::optional<ClientMessage> {
            if (op == "hello") {
                Hello m;
                f.integer("v", m.version, 0, kIntMax);
                f.name("userId", m.userId);
                f.name("nick", m.nickName);
                f.name("gameVersion", m.gameVersion, false);
                f.properties("props", m.properties);
                f.integer("keepAliveMs", m.keepAliveMs, 0, kIntMax, false);
                f.text("secret", m.secret, kMaxSecretLength, false);
                return m;
            }
            if (op == "joinLobby") {
                JoinLobby m;
                f.name("lobby", m.lobby, false);
                return m;
            }
            if (op == "joinRandom") {
                JoinRandom m;
                f.properties("expected", m.expected);
                f.integer("maxPlayers", m.maxPlayers, 0, kMaxRoomPlayers, false);
                return m;
            }
            if (op == "create" || op == "joinOrCreate") {
                std::string name;
                RoomOptions options;
                f.name("name", name, op == "joinOrCreate");
                if (f.ok()) readOptions(f, options);
                if (op == "create") return CreateRoom{std::move(name), std::move(options)};
                return JoinOrCreate{std::move(name), std::move(options)};
            }
            if (op == "join") {
                JoinRoom m;
                f.name("name", m.name);
                return m;
            }
            if (op == "rejoin") {
                Rejoin m;
                f.name("name", m.name);
                f.name("seatToken", m.seatToken, false);
                return m;
            }
            if (op == "leave") {
                LeaveRoom m;
                f.boolean("inactive", m.becomeInactive, false);
                return m;
            }
            if (op == "setRoom") {
                SetRoom m;
                f.optionalBoolean("open", m.open);
                f.optionalBoolean("visible", m.visible);
                f.properties("props", m.properties);
                return m;
            }
            if (op == "setPlayer") {
                SetPlayer m;
                f.optionalName("nick", m.nickName);
                f.properties("props", m.properties);
                return m;
            }
            if (op == "raise") {
                Raise m;
                f.integer("code", m.code, 0, 255);
                f.payload(m.payload);
                f.boolean("reliable", m.reliable, false);
                return m;
            }
            if (op == "ping") {
                Ping m;
                f.integer("t", m.clientTime, std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), false);
                return m;
            }
            return std::nullopt;
        });
}

std::optional<ServerMessage> decodeServer(std::string_view frame, std::string* error) {
    return decodeFrame<ServerMessage>(
        frame, error, "ev", kServerFrameLimits, [](const std::string& ev, Fields& f) -> std::optional<ServerMessage> {
            if (ev == "welcome") {
                Welcome m;
                f.integer("v", m.version, 0, kIntMax);
                return m;
            }
            if (ev == "lobbyJoined") {
                LobbyJoined m;
                f.name("lobby", m.lobby, false);
                return m;
            }
            if (ev == "joined") {
                Joined m;
                if (const Value* room = f.object("room")) readRoom(*room, m.room, f);
                f.integer("actor", m.actorNumber, 1, kIntMax);
                f.boolean("created", m.created, false);
                f.name("seatToken", m.seatToken, false);
                return m;
            }
            if (ev == "opFailed") {
                OpFailed m;
                std::string op;
                f.name("op", op);
                f.integer("code", m.code, kShortMin, kShortMax);
                f.text("message", m.message, kMaxTextPayload, false);
                bool known = false;
                for (int i = 0; i < static_cast<int>(std::size(kFailedOpNames)); ++i)
                    if (op == kFailedOpNames[i]) m.op = static_cast<FailedOp>(i), known = true;
                if (f.ok() && !known) f.fail("field 'op' names no operation");
                return m;
            }
            if (ev == "playerEntered" || ev == "playerLeft") {
                RealtimePlayer p;
                if (const Value* player = f.object("player")) readPlayer(*player, p, f, "player");
                if (ev == "playerEntered") return PlayerEntered{std::move(p)};
                return PlayerLeft{std::move(p)};
            }
            if (ev == "masterSwitched") {
                MasterSwitched m;
                f.integer("actor", m.actorNumber, 0, kIntMax);
                return m;
            }
            if (ev == "roomChanged") {
                RoomPropertiesChanged m;
                f.properties("props", m.properties);
                f.optionalBoolean("open", m.open);
                f.optionalBoolean("visible", m.visible);
                return m;
            }
            if (ev == "playerChanged") {
                PlayerPropertiesChanged m;
                f.integer("actor", m.actorNumber, 1, kIntMax);
                f.optionalName("nick", m.nickName);
                f.properties("props", m.properties);
                return m;
            }
            if (ev == "event") {
                Event m;
                f.integer("code", m.code, 0, 255);
                f.payload(m.payload);
                f.integer("sender", m.senderActor, 0, kIntMax);
                f.name("senderUserId", m.senderUserId, false);
                return m;
            }
            if (ev == "leftRoom") return LeftRoom{};
            if (ev == "error") {
                Error m;
                f.integer("code", m.code, kShortMin, kShortMax);
                f.text("message", m.message, kMaxTextPayload, false);
                return m;
            }
            if (ev == "pong") {
                Pong m;
                f.integer("t", m.clientTime, std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), false);
                return m;
            }
            return std::nullopt;
        });
}

}  // namespace parvanta::wire
