// Hostile clients against the real server: a user id bound to a secret
// cannot be claimed without it, so a thief neither passes for its player nor
// locks the player out of a room; ids that were never bound work as before;
// no secret reaches the log; the bindings outlive a restart, and a damaged
// file stops the server instead of being dropped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

const std::string kAnaSecret = "9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c";

std::unique_ptr<WsClient> sayHello(std::uint16_t port, const std::string& userId, const std::string& secret,
                                   const std::string& nick = "Ana") {
    auto c = std::make_unique<WsClient>();
    c->connect(port);
    Hello hello{kProtocolVersion, userId, nick, "1", {}};
    hello.secret = secret;
    c->send(hello);
    return c;
}

// The hello is welcomed (true) or refused with kIdentityRefused and the
// connection closed (false); anything else fails the test.
bool welcomed(WsClient& c) {
    const auto reply = c.next();
    if (!reply) return ADD_FAILURE() << "no reply to hello", false;
    if (std::holds_alternative<Welcome>(*reply)) return true;
    const auto* error = std::get_if<Error>(&*reply);
    if (!error) return ADD_FAILURE() << "hello answered with " << kindName(*reply), false;
    EXPECT_EQ(error->code, kIdentityRefused) << error->message;
    EXPECT_TRUE(c.closedWithin(3s)) << "a refused hello leaves the connection open";
    return false;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RoomOptions keepsSeats() {
    RoomOptions o;
    o.maxPlayers = 4;
    o.playerTtlMs = 60000;
    return o;
}

class ServerIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/parvanta-identity-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::vector<std::string> withFile() const { return {"--identity-file", (folder / "identities.txt").string()}; }

    std::filesystem::path folder;
};

TEST_F(ServerIdentity, AThiefWithoutTheSecretIsRefusedAndTheOwnerKeepsHisSeat) {
    ServerProcess server;
    auto host = greetedClient(server.port(), "u-host", "Host");
    host->send(CreateRoom{"HALL", keepsSeats()});
    ASSERT_TRUE(host->waitFor<Joined>());
    // Ana's device binds her id with its first hello.
    auto ana = sayHello(server.port(), "u-ana", kAnaSecret);
    ASSERT_TRUE(welcomed(*ana));

    // A thief who read Ana's id in a room tries it without, and with a wrong,
    // secret, to appear as her or to take her place in HALL first.
    const std::string wrongOne = kAnaSecret.substr(0, 31) + "d";
    for (const std::string& guess : {std::string(), wrongOne, std::string("x")}) {
        auto thief = sayHello(server.port(), "u-ana", guess, "Thief");
        EXPECT_FALSE(welcomed(*thief)) << "secret '" << guess << "'";
    }
    // Nobody entered HALL under her name.
    EXPECT_FALSE(host->waitFor<PlayerEntered>(300ms));

    // Ana is not locked out, and her second device (same secret) gets in too.
    ana->send(JoinRoom{"HALL"});
    const auto seat = ana->waitFor<Joined>();
    ASSERT_TRUE(seat);
    const auto entered = host->waitFor<PlayerEntered>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->player.userId, "u-ana");
    ana->send(LeaveRoom{true});
    ASSERT_TRUE(ana->waitFor<LeftRoom>());
    auto tablet = sayHello(server.port(), "u-ana", kAnaSecret);
    ASSERT_TRUE(welcomed(*tablet));
    tablet->send(Rejoin{"HALL", seat->seatToken});
    EXPECT_TRUE(tablet->waitFor<Joined>());

    // The refusals are in the log with the id and the address; the secrets are not.
    host.reset(), ana.reset(), tablet.reset();  // closed first, so the server stops without its grace period
    server.stop();
    const std::string log = fileText(server.logPath());
    EXPECT_NE(log.find("event=hello_refused peer="), std::string::npos) << log;
    EXPECT_NE(log.find("user=u-ana remote=127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find(kAnaSecret), std::string::npos);
    EXPECT_EQ(log.find(wrongOne), std::string::npos);
}

TEST_F(ServerIdentity, IdsThatWereNeverBoundWorkWithoutASecret) {
    ServerProcess server;
    // An older client: two connections of one unbound id, both welcome.
    auto first = sayHello(server.port(), "u-old", "");
    auto second = sayHello(server.port(), "u-old", "");
    EXPECT_TRUE(welcomed(*first));
    EXPECT_TRUE(welcomed(*second));
    // Guests, named by the server, never bind whatever they send.
    for (const char* secret : {"a", "b"}) {
        auto guest = sayHello(server.port(), "", secret);
        EXPECT_TRUE(welcomed(*guest)) << secret;
    }
}

TEST_F(ServerIdentity, BindingsOutliveARestart) {
    {
        ServerProcess server(withFile());
        auto ana = sayHello(server.port(), "u-ana", kAnaSecret);
        ASSERT_TRUE(welcomed(*ana));
        ana.reset();
        server.stop();
    }
    EXPECT_EQ(fileText((folder / "identities.txt").string()).find(kAnaSecret), std::string::npos);
    ServerProcess restarted(withFile());
    auto thief = sayHello(restarted.port(), "u-ana", "");
    EXPECT_FALSE(welcomed(*thief));
    auto ana = sayHello(restarted.port(), "u-ana", kAnaSecret);
    EXPECT_TRUE(welcomed(*ana));
}

TEST_F(ServerIdentity, ADamagedFileStopsTheServerWithAClearError) {
    const std::filesystem::path file = folder / "identities.txt";
    const std::string damaged = "parvanta-identities 1\nu-ana\t0123\n";
    std::ofstream(file, std::ios::binary) << damaged;
    const std::string command =
        ServerProcess::defaultBinary() + " --host 127.0.0.1 --port 0 --identity-file " + file.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    while (const std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    EXPECT_NE(output.find("identity file " + file.string() + " line 2"), std::string::npos) << output;
    EXPECT_EQ(fileText(file.string()), damaged);
}

}  // namespace
}  // namespace parvanta::testing
