// What one connection may cost the server, over real sockets: frames of
// tiny array items are refused while they are parsed, bytes a second are
// bounded like frames a second, and a large frame's read buffer is given
// back once the frame is handled.
#include <gtest/gtest.h>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"
#include "options.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// `count` items "0,0,..." of a JSON array, without the brackets.
std::string items(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i ? ",0" : "0";
    return out;
}

std::string pingWith(const std::string& members) { return R"({"op":"ping","t":1,)" + members + "}"; }

// A `ping` of `bytes` bytes, padded by one unknown key.
std::string paddedPing(std::size_t bytes) {
    const std::string head = R"({"op":"ping","t":1,"pad":")";
    return head + std::string(bytes - head.size() - 2, 'x') + R"("})";
}

TEST(ServerFrameCosts, FramesOfArrayItemsAreRefusedAsMalformedAndFairArraysPass) {
    ServerProcess server;
    std::string fullFrameOfItems = R"({"op":"ping","t":1,"x":[)";
    while (fullFrameOfItems.size() + 4 < kMaxFrameBytes) fullFrameOfItems += "0,";
    fullFrameOfItems += "0]}";
    const struct {
        std::string frame;
        const char* reasonHas;
    } cases[] = {
        {fullFrameOfItems, "array has more than 40 items"},
        {pingWith(R"("x":[)" + items(kMaxArrayItems + 1) + "]"), "array has more than 40 items"},
        {pingWith(R"("a":[)" + items(kMaxArrayItems) + R"(],"b":[)" + items(kMaxArrayItems) + R"(],"c":[)" +
                  items(kMaxArrayItems) + "]"),
         "more than 96 array items"},
    };
    auto mallory = greetedClient(server.port(), "u-mal", "Mal");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reasonHas);
        mallory->sendText(c.frame);
        const auto error = mallory->waitFor<Error>();
        ASSERT_TRUE(error);
        EXPECT_NE(error->message.find(c.reasonHas), std::string::npos) << error->message;
    }
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_refused_frames_total{reason=\"malformed\"}",
                                  [](long long refused) { return refused == 3; }));

    // The longest array a fair client sends: a room listing every property.
    std::string lobbyProps;
    for (std::size_t i = 0; i < kMaxProperties; ++i) lobbyProps += (i ? ",\"p" : "\"p") + std::to_string(i) + "\"";
    auto ana = greetedClient(server.port(), "u-ana", "Ana");
    ana->sendText(R"({"op":"create","name":"FAIR","options":{"maxPlayers":4,"visible":true,"open":true,)"
                  R"("playerTtlMs":0,"emptyRoomTtlMs":0,"lobbyProps":[)" + lobbyProps + "]}}");
    EXPECT_TRUE(ana->waitFor<Joined>());
}

// Frames each within the size limit, but together past the bytes a
// connection may send in a second: the one beyond is refused, a strike.
TEST(ServerFrameCosts, BytesBeyondTheRateAreRefusedAsAFlood) {
    ServerProcess server;
    const server::ServerOptions defaults;
    const std::size_t frameBytes = kMaxFrameBytes - 100;
    const std::size_t fitting = defaults.maxBytesPerSecond / frameBytes;
    ASSERT_LT(fitting, static_cast<std::size_t>(defaults.maxFramesPerSecond)) << "the frame rate would stop it first";
    auto mallory = greetedClient(server.port(), "u-mal", "Mal");
    for (std::size_t i = 0; i <= fitting; ++i) mallory->sendText(paddedPing(frameBytes));
    for (std::size_t i = 0; i < fitting; ++i) ASSERT_TRUE(mallory->waitFor<Pong>()) << "frame " << i << " was within the rate";
    const auto error = mallory->waitFor<Error>();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("bytes a second"), std::string::npos) << error->message;
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_refused_frames_total{reason=\"flood\"}",
                                  [](long long refused) { return refused == 1; }));
}

// One frame near the stream's own bound (4 times the message limit) is read
// whole, refused, and must not leave its buffer behind.
TEST(ServerFrameCosts, AFrameFarOverTheLimitLeavesNoBufferBehind) {
    ServerProcess server;
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < 8; ++i) clients.push_back(greetedClient(server.port(), "u" + std::to_string(i), "N" + std::to_string(i)));
    for (auto& c : clients) {
        c->send(Ping{1});
        ASSERT_TRUE(c->waitFor<Pong>());
    }
    long long idle = -1;
    ASSERT_TRUE(metricHoldsWithin(server.port(), "parvanta_read_buffer_bytes", [&](long long held) { return idle = held, true; }));
    for (auto& c : clients) {
        c->sendText(paddedPing(60 * 1024));
        const auto error = c->waitFor<Error>();
        ASSERT_TRUE(error);
        EXPECT_NE(error->message.find("is over"), std::string::npos) << error->message;
    }
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_read_buffer_bytes",
                                  [&](long long held) { return held <= idle; }))
        << "idle connections held " << idle << " bytes of read buffers";
}

}  // namespace
}  // namespace parvanta::testing
