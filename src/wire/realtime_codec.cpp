// Field names and shapes are documented in docs/protocol.md; keep the two in
// step. Each message's fields are listed once, in realtime_fields.h. Unknown
// members are ignored so that a later minor addition does not break an older
// peer (and so a client's own "sender" field means nothing).
#include "wire/realtime_codec.h"

#include <limits>
#include <utility>

#include "wire/canonical_raise.h"
#include "wire/field_reader.h"
#include "wire/field_writer.h"
#include "wire/json.h"
#include "wire/social_fields.h"

namespace parvanta::wire {

namespace {

using fields::FieldReader;
using fields::FieldWriter;
using json::Value;

// The kinds of one direction: the key that names them and their names, in
// the order of the variant's alternatives.
template <class Message>
struct Kinds;

template <>
struct Kinds<ClientMessage> {
    static constexpr const char* tagKey = "op";
    static constexpr std::string_view names[] = {"hello",  "joinLobby", "joinRandom", "create",
                                                 "join",   "joinOrCreate", "rejoin", "leave",
                                                 "setRoom", "setPlayer", "raise", "ping",
                                                 "subscribe", "setStatus", "privateMessage", "friendRequest",
                                                 "friendAnswer", "removeFriend", "friends", "reportScore",
                                                 "leaderboard", "usage"};
    static_assert(std::size(names) == std::variant_size_v<ClientMessage>);
};

template <>
struct Kinds<ServerMessage> {
    static constexpr const char* tagKey = "ev";
    static constexpr std::string_view names[] = {
        "welcome", "lobbyJoined", "joined", "opFailed", "playerEntered", "playerLeft", "masterSwitched",
        "roomChanged", "playerChanged", "event", "leftRoom", "error", "pong",
        "subscribed", "status", "privateMessage", "friendAdded", "friendRemoved", "friendList", "leaderboard",
        "usageStored", "socialFailed"};
    static_assert(std::size(names) == std::variant_size_v<ServerMessage>);
};

template <class Message>
void encodeMessage(const Message& message, std::string& out) {
    std::visit([&](const auto& m) {
        FieldWriter::writeTagged(m, Kinds<Message>::tagKey, Kinds<Message>::names[message.index()], out);
    }, message);
}

// The kind named `tag`, its fields read by `reader`; nothing for a name no
// kind has.
template <class Message, std::size_t... I>
std::optional<Message> decodeKind(std::string_view tag, FieldReader& reader, std::index_sequence<I...>) {
    std::optional<Message> result;
    const auto tryKind = [&](auto kind) {
        constexpr std::size_t index = decltype(kind)::value;
        if (tag != Kinds<Message>::names[index]) return false;
        fields::describe(reader, std::get<index>(result.emplace(std::in_place_index<index>)));
        return true;
    };
    (tryKind(std::integral_constant<std::size_t, I>{}) || ...);
    return result;
}

struct FrameLimits {
    json::ParseLimits parse;
    std::size_t maxUnknownKeys;
};

// Client frames come from anyone; server frames from our own server, whose
// newer versions may add fields to every player of a room.
const FrameLimits kClientFrameLimits{
    {kMaxFrameBytes, 8, kMaxObjectMembers, kMaxFrameKeys, kMaxArrayItems, kMaxFrameArrayItems}, kMaxUnknownKeys};
const FrameLimits kServerFrameLimits{
    {kMaxFrameBytes, 8, kMaxObjectMembers, kMaxFrameBytes, fields::kMaxRoomPlayers, kMaxFrameBytes},
    std::numeric_limits<std::size_t>::max()};

template <class Message>
std::optional<Message> decodeFrame(std::string_view frame, std::string* error, const FrameLimits& limits) {
    const char* tagKey = Kinds<Message>::tagKey;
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
                FieldReader f(*root, why, unknownKeys);
                const Value* tag = f.get(tagKey, false);
                if (!tag || !tag->isString()) {
                    why = std::string("field '") + tagKey + "' is missing";
                } else {
                    result = decodeKind<Message>(tag->asString(), f,
                                                 std::make_index_sequence<std::variant_size_v<Message>>{});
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

std::string_view kindName(const ClientMessage& message) { return Kinds<ClientMessage>::names[message.index()]; }
std::string_view kindName(const ServerMessage& message) { return Kinds<ServerMessage>::names[message.index()]; }

// Most messages are well under this: one allocation instead of a growth
// every few fields.
constexpr std::size_t kUsualMessageBytes = 128;

std::string encode(const ClientMessage& message) {
    std::string out;
    out.reserve(kUsualMessageBytes);
    encodeMessage(message, out);
    return out;
}
std::string encode(const ServerMessage& message) {
    std::string out;
    out.reserve(kUsualMessageBytes);
    encodeMessage(message, out);
    return out;
}
void encodeInto(const ServerMessage& message, std::string& out) { encodeMessage(message, out); }

std::optional<ClientMessage> decodeClient(std::string_view frame, std::string* error) {
    if (std::optional<Raise> raise = readCanonicalRaise(frame)) return ClientMessage{std::move(*raise)};
    return decodeFrame<ClientMessage>(frame, error, kClientFrameLimits);
}

std::optional<ServerMessage> decodeServer(std::string_view frame, std::string* error) {
    return decodeFrame<ServerMessage>(frame, error, kServerFrameLimits);
}

}  // namespace parvanta::wire
