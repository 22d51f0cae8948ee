#include "flood_frames.h"

#include "platform/realtime_wire.h"

namespace parvanta::load {
namespace {

std::string encodeClient(wire::ClientMessage message) { return wire::encode(message); }

const std::string& pick(const std::vector<std::string>& from, long long at) {
    return from[static_cast<std::size_t>(at % static_cast<long long>(from.size()))];
}

RoomOptions longLivedRoom() {
    RoomOptions options;
    options.maxPlayers = 4;
    options.isVisible = false;
    options.playerTtlMs = kLongestTtlMs;
    options.emptyRoomTtlMs = kLongestTtlMs;
    return options;
}

// Create and leave in turn, without waiting for the answers: the server
// handles a connection's frames in order, so each leave follows its create.
std::string roomsFrame(long long connection, long long sequence) {
    if (sequence % 2 == 1) return encodeClient(wire::LeaveRoom{});
    return encodeClient(
        wire::CreateRoom{"flood-" + std::to_string(connection) + "-" + std::to_string(sequence), longLivedRoom()});
}

std::string badNamesFrame(long long sequence) {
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
std::string bigFrame(long long sequence) {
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

}  // namespace

const std::vector<std::string>& hostileNames() {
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

std::string floodHello(FloodKind kind, long long connection) {
    wire::Hello hello;
    hello.userId = "flood-" + std::to_string(connection);
    hello.nickName = "Flood" + std::to_string(connection);
    hello.gameVersion = "flood";
    // Half the bad-names connections hide a hostile nick in their hello; the
    // other half get past it to the room names and setPlayer nicks.
    if (kind == FloodKind::BadNames && connection % 2 == 0) hello.nickName = pick(hostileNames(), connection / 2);
    return encodeClient(std::move(hello));
}

std::string floodFrame(FloodKind kind, long long connection, long long sequence) {
    switch (kind) {
        case FloodKind::Silent: return "";
        case FloodKind::RandomJoins: return encodeClient(wire::JoinRandom{{}, 4});
        case FloodKind::Rooms: return roomsFrame(connection, sequence);
        case FloodKind::UnknownKeys: return unknownKeysFrame(connection, sequence);
        case FloodKind::BadNames:
            // One in ten is not even UTF-8.
            if (sequence % 10 == 9) return R"({"op":"join","name":"bad)" + std::string("\xff\xfe") + R"("})";
            return badNamesFrame(sequence);
        case FloodKind::BigFrames: return bigFrame(sequence);
    }
    return "";
}

std::string paddedPing(std::size_t bytes) {
    const std::string head = R"({"op":"ping","t":1,"pad":")";
    const std::string tail = R"("})";
    const std::size_t fill = bytes > head.size() + tail.size() ? bytes - head.size() - tail.size() : 0;
    return head + std::string(fill, 'x') + tail;
}

std::string unknownKeysFrame(long long connection, long long sequence) {
    std::string frame = R"({"op":"ping","t":1)";
    const std::string prefix = "k" + std::to_string(connection) + "_" + std::to_string(sequence) + "_";
    for (long long key = 0;; ++key) {
        const std::string member = ",\"" + prefix + std::to_string(key) + "\":0";
        if (frame.size() + member.size() + 1 > wire::kMaxFrameBytes) break;
        frame += member;
    }
    return frame + "}";
}

std::string halfHttpRequest(long long connection) {
    return "GET /healthz HTTP/1.1\r\nHost: flood\r\nUser-Agent: flood-" + std::to_string(connection) + "\r\nX-Held: ";
}

}  // namespace parvanta::load
