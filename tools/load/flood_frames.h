// The frames a flooding connection sends, by kind: pure text, so what each
// kind throws at the server is plain to see and to check. `sequence` counts
// a connection's frames, so keys and names differ from frame to frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "flood_kind.h"
#include "wire/realtime_codec.h"

namespace parvanta::load {

// The longest lifetime a room's options can ask for (a 32-bit int).
inline constexpr int kLongestTtlMs = 2'147'483'647;

// Names a person would not mean: control characters, ANSI escapes, C1
// controls, direction overrides and isolates, a lone byte that is not UTF-8.
inline const std::vector<std::string>& hostileNames();

// The hello that opens a flooding connection (bad-names hides a hostile
// nick in it).
inline std::string floodHello(FloodKind kind, long long connection);

// The next frame of a greeted flooding connection; empty for silent, which
// says nothing at all.
inline std::string floodFrame(FloodKind kind, long long connection, long long sequence);

// A `ping` of exactly `bytes` bytes (at least 40), padded by one unknown key.
inline std::string paddedPing(std::size_t bytes);

// A `ping` just under the frame limit made of distinct unknown keys.
inline std::string unknownKeysFrame(long long connection, long long sequence);

// A `ping` just under the frame limit holding one array of `0` items; every
// other frame nests them in arrays of a few items each.
inline std::string arrayItemsFrame(long long sequence);

// Half an HTTP request: the request line and some headers, never the blank
// line that would end it.
inline std::string halfHttpRequest(long long connection);


// Kept out of sight: the pieces the frames above are made of.
namespace detail {

inline std::string encodeClient(wire::ClientMessage message) { return wire::encode(message); }

inline const std::string& pick(const std::vector<std::string>& from, long long at) {
    return from[static_cast<std::size_t>(at % static_cast<long long>(from.size()))];
}

inline RoomOptions longLivedRoom() {
    RoomOptions options;
    options.maxPlayers = 4;
    options.isVisible = false;
    options.playerTtlMs = kLongestTtlMs;
    options.emptyRoomTtlMs = kLongestTtlMs;
    return options;
}

// Create and leave in turn, without waiting for the answers: the server
// handles a connection's frames in order, so each leave follows its create.
inline std::string roomsFrame(long long connection, long long sequence) {
    if (sequence % 2 == 1) return encodeClient(wire::LeaveRoom{});
    return encodeClient(
        wire::CreateRoom{"flood-" + std::to_string(connection) + "-" + std::to_string(sequence), longLivedRoom()});
}

inline std::string badNamesFrame(long long sequence) {
    const std::string& name = pick(hostileNames(), sequence / 4);
    switch (sequence % 4) {
        case 0: return encodeClient(wire::CreateRoom{name, longLivedRoom()});
        case 1: return encodeClient(wire::JoinOrCreate{name, longLivedRoom()});
        case 2: return encodeClient(wire::JoinRoom{name});
        default: return encodeClient(wire::SetPlayer{name, {}});
    }
}

// Under, at and over the limit, then past the stream's own bound (4 times
// the limit), which closes the connection at once.
inline std::string bigFrame(long long sequence) {
    constexpr std::size_t limit = wire::kMaxFrameBytes;
    switch (sequence % 8) {
        case 0:
        case 2:
        case 4: return paddedPing(limit - 1);
        case 1:
        case 5: return paddedPing(limit);
        case 3:
        case 6: return paddedPing(limit + 1);
        default: return paddedPing(4 * limit + 1);
    }
}

}  // namespace detail

inline const std::vector<std::string>& hostileNames() {
    static const std::vector<std::string> names{
        "\x1b[2J\x1b[31mred\x1b[0m",  // ANSI: clear the screen, colour
        "invoice\u202Etxt.exe",       // right-to-left override
        "\u2066hidden\u2069",         // left-to-right isolate
        "bell\x07\x07",
        "line\nforged=entry",
        "tab\there",
        "nul\x01\x02",
        "del\x7f",
        "c1\u009b2J",  // a C1 control sequence introducer
        "zero\u200Bwidth_BOT",
    };
    return names;
}

inline std::string floodHello(FloodKind kind, long long connection) {
    wire::Hello hello;
    hello.userId = "flood-" + std::to_string(connection);
    hello.nickName = "Flood" + std::to_string(connection);
    hello.gameVersion = "flood";
    // Half the bad-names connections hide a hostile nick in their hello; the
    // other half get past it to the room names and setPlayer nicks.
    if (kind == FloodKind::BadNames && connection % 2 == 0) hello.nickName = detail::pick(hostileNames(), connection / 2);
    return detail::encodeClient(std::move(hello));
}

inline std::string floodFrame(FloodKind kind, long long connection, long long sequence) {
    switch (kind) {
        case FloodKind::Silent: return "";
        case FloodKind::RandomJoins: return detail::encodeClient(wire::JoinRandom{{}, 4});
        case FloodKind::Rooms: return detail::roomsFrame(connection, sequence);
        case FloodKind::UnknownKeys: return unknownKeysFrame(connection, sequence);
        case FloodKind::BadNames:
            // One in ten is not even UTF-8.
            if (sequence % 10 == 9) return R"({"op":"join","name":"bad)" + std::string("\xff\xfe") + R"("})";
            return detail::badNamesFrame(sequence);
        case FloodKind::BigFrames: return detail::bigFrame(sequence);
        case FloodKind::Arrays: return arrayItemsFrame(sequence);
    }
    return "";
}

inline std::string paddedPing(std::size_t bytes) {
    const std::string head = R"({"op":"ping","t":1,"pad":")";
    const std::string tail = R"("})";
    const std::size_t fill = bytes > head.size() + tail.size() ? bytes - head.size() - tail.size() : 0;
    return head + std::string(fill, 'x') + tail;
}

inline std::string unknownKeysFrame(long long connection, long long sequence) {
    // Every other frame spreads its keys over nested objects that each stay
    // under the bound of one object's members, so that the bound of a whole
    // frame's keys must catch it.
    const bool nested = sequence % 2 == 1;
    const std::size_t perObject = nested ? wire::kMaxObjectMembers - 1 : ~std::size_t{0};
    std::string frame = R"({"op":"ping","t":1)";
    const std::string prefix = "k" + std::to_string(connection) + "_" + std::to_string(sequence) + "_";
    std::size_t inObject = 0;
    for (long long key = 0;; ++key) {
        std::string member = "\"" + prefix + std::to_string(key) + "\":0";
        if (nested && inObject == 0) member = "\"o" + std::to_string(key) + "\":{" + member;
        const std::size_t closing = nested ? 2 : 1;  // "}}" or "}"
        if (frame.size() + 1 + member.size() + closing > wire::kMaxFrameBytes) break;
        frame += "," + member;
        if (nested && ++inObject == perObject) frame += "}", inObject = 0;
    }
    return frame + (nested && inObject > 0 ? "}}" : "}");
}

inline std::string arrayItemsFrame(long long sequence) {
    const std::string item = sequence % 2 == 1 ? "[0,0,0]" : "0";
    std::string frame = R"({"op":"ping","t":1,"x":[)" + item;
    while (frame.size() + 1 + item.size() + 2 <= wire::kMaxFrameBytes) frame += "," + item;
    return frame + "]}";
}

inline std::string halfHttpRequest(long long connection) {
    return "GET /healthz HTTP/1.1\r\nHost: flood\r\nUser-Agent: flood-" + std::to_string(connection) + "\r\nX-Held: ";
}

}  // namespace parvanta::load
