// Frames padded with keys, over real sockets: each is refused as malformed
// and is a strike, the sender is closed at the strike limit, and a room of
// other clients plays on throughout.
#include <gtest/gtest.h>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"
#include "options.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// `count` members "<prefix>0":1, ... joined by commas.
std::string members(const std::string& prefix, std::size_t count) {
    std::string out;
    // The first member gets no comma, so prefix "k" and count 2 give "k0":1,"k1":1 and the caller
    // can place the list directly between braces.
    for (std::size_t i = 0; i < count; ++i) out += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\":1";
    return out;
}

// `{"op":"raise","code":1,"k0":1,...}` as large as a frame may be.
std::string fullFrameOfUnknownKeys() {
    std::string frame = R"({"op":"raise","code":1)";
    for (int i = 0;; ++i) {
        const std::string member = ",\"k" + std::to_string(i) + "\":1";
        // The 1 is for the closing brace added after the loop. The frame therefore never exceeds
        // kMaxFrameBytes, and its refusal comes from its keys, not from its size.
        if (frame.size() + member.size() + 1 > kMaxFrameBytes) break;
        frame += member;
    }
    return frame + "}";
}

TEST(ServerFrameKeys, PaddedFramesAreStrikesUntilTheSenderIsClosedWhileOtherRoomsPlayOn) {
    ServerProcess server;
    auto ana = greetedClient(server.port(), "u-ana", "Ana");
    auto bo = greetedClient(server.port(), "u-bo", "Bo");
    ASSERT_TRUE(seatTogether("KEYS", 2, {ana.get(), bo.get()}));
    // True only if bo receives the very number ana raised. Each call in this test passes a
    // different one (0 to 4, then 100), so a late event from an earlier round cannot pass for the
    // current one.
    const auto relayed = [&](std::int32_t data) {
        ana->send(Raise{7, data, true});
        const auto event = bo->waitFor<Event>();
        return event && std::get<std::int32_t>(event->payload) == data;
    };

    std::string nested = R"({"op":"ping")";
    // The keys are spread over four inner objects, so the limit hit is the frame's total of 96
    // keys and not the 40 members of a single object.
    for (int n = 0; n < 4; ++n) nested += ",\"n" + std::to_string(n) + "\":{" + members("k", kMaxProperties) + "}";
    nested += "}";
    // Each frame is paired with a part of the error it must draw. One key over kMaxUnknownKeys is
    // reported as 9, and the first frame is sent again at the end to make up the number of
    // strikes.
    const std::vector<std::pair<std::string, const char*>> padded = {
        {fullFrameOfUnknownKeys(), "more than 40 members"},
        {nested, "more than 96 keys"},
        {R"({"op":"setRoom","props":{)" + members("p", kMaxObjectMembers + 1) + "}}", "more than 40 members"},
        {R"({"op":"raise","code":1,)" + members("k", kMaxUnknownKeys + 1) + "}", "9 unknown keys"},
        {fullFrameOfUnknownKeys(), "more than 40 members"},
    };
    const int maxStrikes = server::ServerOptions{}.maxStrikes;
    // The loop must end exactly at the limit: with fewer frames the connection would stay open,
    // with more the last ones would get no answer.
    ASSERT_EQ(static_cast<int>(padded.size()), maxStrikes);

    auto mallory = greetedClient(server.port(), "u-mal", "Mal");
    for (std::size_t i = 0; i < padded.size(); ++i) {
        SCOPED_TRACE(padded[i].second);
        mallory->sendText(padded[i].first);
        // Waiting here ties each error to its own frame; the last frame too is answered before the
        // connection closes.
        const auto error = mallory->waitFor<Error>();
        ASSERT_TRUE(error);
        EXPECT_NE(error->message.find(padded[i].second), std::string::npos) << error->message;
        EXPECT_TRUE(relayed(static_cast<std::int32_t>(i))) << "the room plays on between padded frames";
    }
    EXPECT_TRUE(mallory->closedWithin(3s)) << maxStrikes << " strikes close the connection";
    EXPECT_TRUE(relayed(100));

    const std::string metrics = httpGet(server.port(), "/metrics").body;
    // The newline after the number keeps 5 from matching 50 or more.
    EXPECT_NE(metrics.find("parvanta_refused_frames_total{reason=\"malformed\"} 5\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("parvanta_connections_kicked_total 1\n"), std::string::npos) << metrics;
}

}  // namespace
}  // namespace parvanta::testing
