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
#include <thread>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

const std::string kAnaSecret = "9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c";

std::unique_ptr<WsClient> sayHello(std::uint16_t port, const std::string& userId, const std::string& secret,
                                   const std::string& nick = "Ana", const std::string& source = {}) {
    auto c = std::make_unique<WsClient>();
    if (source.empty()) c->connect(port);
    else c->connectFrom(source, port);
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

// The hello is refused for its user id itself: an error, then the connection closed.
bool refusedForItsId(WsClient& c) {
    const auto reply = c.next();
    if (!reply) return ADD_FAILURE() << "no reply to hello", false;
    const auto* error = std::get_if<Error>(&*reply);
    if (!error) return ADD_FAILURE() << "hello answered with " << kindName(*reply), false;
    EXPECT_NE(error->message.find("user id refused"), std::string::npos) << error->message;
    return c.closedWithin(3s);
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

TEST_F(ServerIdentity, TheIdsTheServerGivesGuestsCannotBeClaimed) {
    ServerProcess server;
    auto guest = sayHello(server.port(), "", "");
    ASSERT_TRUE(welcomed(*guest));
    guest->send(CreateRoom{"HALL", keepsSeats()});
    const auto joined = guest->waitFor<Joined>();
    ASSERT_TRUE(joined);
    const std::string given = joined->room.players.at(0).userId;
    EXPECT_EQ(given.rfind("guest-", 0), 0u) << given;
    for (const std::string& claim : {given, std::string("guest-14"), std::string("Guest-2"), std::string("guest-")})
        for (const std::string& secret : {std::string(), kAnaSecret}) {
            auto impostor = sayHello(server.port(), claim, secret, "Imp");
            EXPECT_TRUE(refusedForItsId(*impostor)) << claim << " / " << secret;
        }
    EXPECT_FALSE(guest->waitFor<PlayerEntered>(200ms));
}

TEST_F(ServerIdentity, NoLookAlikeOfAnIdGetsInAndCaseIsFolded) {
    ServerProcess server;
    auto ana = sayHello(server.port(), "u-ana", kAnaSecret);
    ASSERT_TRUE(welcomed(*ana));
    // Spellings a reader takes for "u-ana": none is another id.
    const struct {
        std::string claim;
        const char* what;
    } lookAlikes[] = {
        {"u-ana ", "a trailing space"},
        {std::string("u-ana\0", 6), "a NUL"},
        {"u-\xD0\xB0na", "a Cyrillic a"},
        {"\xE2\x80\xAEu-ana", "a right-to-left override"},
        {"u-\xE2\x80\x8B" "ana", "a zero-width space"},
        {"u-ana\n", "a newline"},
    };
    for (const auto& alike : lookAlikes)
        for (const std::string& secret : {std::string(), std::string("other")}) {
            auto thief = sayHello(server.port(), alike.claim, secret, "Thief");
            EXPECT_TRUE(refusedForItsId(*thief)) << alike.what << " / " << secret;
        }
    // Upper case is the same id: without its secret it is Ana's, refused.
    auto shouting = sayHello(server.port(), "U-ANA", "", "Thief");
    EXPECT_FALSE(welcomed(*shouting));
    // With it, it is Ana, and the room sees her one id.
    auto host = greetedClient(server.port(), "u-host", "Host");
    host->send(CreateRoom{"HALL", keepsSeats()});
    ASSERT_TRUE(host->waitFor<Joined>());
    auto tablet = sayHello(server.port(), "U-Ana", kAnaSecret);
    ASSERT_TRUE(welcomed(*tablet));
    tablet->send(JoinRoom{"HALL"});
    ASSERT_TRUE(tablet->waitFor<Joined>());
    tablet->send(Raise{7, {}, true});
    const auto event = host->waitFor<Event>();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->senderUserId, "u-ana");
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_user_ids_refused_total",
                                  [](long long refused) { return refused == 12; }));
}

TEST_F(ServerIdentity, NewBindingsFromOneNetworkAreLimitedAMinute) {
    ServerProcess server({"--new-identities-per-prefix", "3"});
    for (int i = 1; i <= 5; ++i) {
        auto c = sayHello(server.port(), "u-" + std::to_string(i), kAnaSecret, "N", "127.0.1." + std::to_string(i));
        ASSERT_TRUE(welcomed(*c)) << i;  // in either way: bound, or unbound for now
    }
    auto other = sayHello(server.port(), "u-6", kAnaSecret, "N", "127.0.2.1");
    ASSERT_TRUE(welcomed(*other));
    // The first three and the one from elsewhere are bound; the other two are not, yet.
    for (const auto& [id, bound] : {std::pair{"u-1", true}, {"u-3", true}, {"u-4", false}, {"u-5", false}, {"u-6", true}}) {
        auto withoutSecret = sayHello(server.port(), id, "", "N", "127.0.3.1");
        EXPECT_EQ(welcomed(*withoutSecret), !bound) << id;
    }
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_hellos_total{identity=\"deferred\"}",
                                  [](long long deferred) { return deferred == 2; }));
}

TEST_F(ServerIdentity, EveryNewBindingIsOnDiskBeforeItsHelloIsWelcomed) {
    std::vector<std::string> flags = withFile();
    flags.insert(flags.end(), {"--new-identities-per-prefix", "100"});
    ServerProcess server(flags);
    // Many hellos at once, each followed at once by a request that must wait for the welcome.
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<WsClient>());
        clients.back()->connect(server.port());
        Hello hello{kProtocolVersion, "u-flood-" + std::to_string(i), "N", "1", {}};
        hello.secret = kAnaSecret;
        clients.back()->send(hello);
        clients.back()->send(Ping{i});
    }
    for (int i = 0; i < 40; ++i) {
        const auto first = clients[i]->next();
        ASSERT_TRUE(first && std::holds_alternative<Welcome>(*first)) << i;
        EXPECT_NE(fileText((folder / "identities.txt").string()).find("u-flood-" + std::to_string(i) + "\t"),
                  std::string::npos)
            << "welcomed before its binding was written: " << i;
        EXPECT_TRUE(clients[i]->waitFor<Pong>()) << "a frame sent before the welcome is answered after it";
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
