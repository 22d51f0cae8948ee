// Names a hostile client picks, against the real server: a nick that passes
// for a computer seat or for another member is refused on every way into a
// room, rejoin included, and a room name with control characters never
// becomes a room, nor raw bytes in the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

class ServerNames : public ::testing::Test {
protected:
    std::unique_ptr<WsClient> client(const std::string& userId, const std::string& nick) {
        return greetedClient(server.port(), userId, nick);
    }
    static RoomOptions keepsSeats() {
        RoomOptions o;
        o.maxPlayers = 4;
        o.playerTtlMs = 60000;
        return o;
    }
    static std::optional<OpFailed> failure(WsClient& c) {
        const auto failed = c.waitFor<OpFailed>();
        if (!failed) ADD_FAILURE() << "expected opFailed";
        return failed;
    }
    std::string serverLog() const {
        std::ifstream in(server.logPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ServerProcess server;
};

TEST_F(ServerNames, RejoinChecksTheNickLikeEveryOtherWayIn) {
    auto ana = client("ua", "Ana");
    ana->send(CreateRoom{"HALL", keepsSeats()});
    ASSERT_TRUE(ana->waitFor<Joined>());
    auto bo = client("ub", "Bo");
    bo->send(JoinRoom{"HALL"});
    const auto seat = bo->waitFor<Joined>();
    ASSERT_TRUE(seat);
    bo->send(LeaveRoom{true});
    ASSERT_TRUE(bo->waitFor<LeftRoom>());

    // Bo's own user and seat token, but wearing a computer's or Ana's nick.
    for (const std::string nick : {"Evil_BOT1", "evil_bot1", "\xEF\xBC\xBF" "BOT1", "_\xE2\x80\x8B" "BOT1", "Ana"}) {
        auto borrowed = client("ub", nick);
        borrowed->send(Rejoin{"HALL", seat->seatToken});
        const auto failed = failure(*borrowed);
        ASSERT_TRUE(failed) << nick;
        EXPECT_EQ(failed->code, kNickNameRefused) << nick;
        EXPECT_EQ(failed->op, FailedOp::Rejoin);
    }

    // The same look-alikes are refused on the other ways in too.
    auto cy = client("uc", "_\xD0\x92\xD0\x9E\xD0\xA2");  // Cyrillic VE O TE
    for (const ClientMessage& attempt :
         {ClientMessage{JoinRoom{"HALL"}}, ClientMessage{CreateRoom{"YARD", keepsSeats()}},
          ClientMessage{JoinOrCreate{"YARD", keepsSeats()}}, ClientMessage{JoinRandom{{}, 0}}}) {
        cy->send(attempt);
        const auto failed = failure(*cy);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, kNickNameRefused);
    }

    // The seat is still Bo's when Bo comes back as Bo.
    bo = client("ub", "Bo");
    bo->send(Rejoin{"HALL", seat->seatToken});
    const auto back = bo->waitFor<Joined>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->actorNumber, seat->actorNumber);
}

TEST_F(ServerNames, NamesWithControlOrDirectionCharactersAreRefusedAndTheLogStaysText) {
    for (const char* name : {R"(HA\u0000LL)", R"(\u001b[31mRED)", R"(\u202eLLAH)", R"(\u0085NEL)"}) {
        // Each refusal is a strike: a connection per name stays under the limit.
        auto ana = client("ua", "Ana");
        for (const ClientMessage& attempt : {ClientMessage{CreateRoom{"@", keepsSeats()}},
                                             ClientMessage{JoinOrCreate{"@", keepsSeats()}}, ClientMessage{JoinRoom{"@"}}}) {
            // The escapes go into the frame as JSON spells them.
            std::string frame = encode(attempt);
            frame.replace(frame.find("\"@\""), 3, std::string("\"") + name + "\"");
            ana->sendText(frame);
            const auto failed = failure(*ana);
            ASSERT_TRUE(failed) << frame;
            EXPECT_EQ(failed->code, kOperationInvalid) << frame;
            EXPECT_NE(failed->message.find("room name refused"), std::string::npos) << failed->message;
        }
    }
    // A nick with an escape sequence may not enter a room either.
    auto red = client("ur", "\x1B[31mRed");
    red->send(CreateRoom{"HALL", keepsSeats()});
    const auto failed = failure(*red);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kNickNameRefused);

    // Nothing was created on the way.
    auto ana = client("ua", "Ana");
    ana->send(JoinRoom{"HALL"});
    const auto missing = failure(*ana);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, kGameDoesNotExist);

    // Whatever the clients sent, the log holds only printable lines.
    server.stop();
    for (const char c : serverLog())
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << static_cast<int>(c);
}

}  // namespace
}  // namespace parvanta::testing
