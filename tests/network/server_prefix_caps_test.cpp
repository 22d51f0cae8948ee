// Caps by network prefix against the real server: one holder of many
// addresses in one IPv4 /24 or IPv6 /64 gets no more connections or rooms
// than one network may hold, whoever else asks still gets in, and a nearly
// full room table keeps its last places for networks holding few rooms.
// 127.0.0.0/8 is all loopback, so IPv4 clients leave from many addresses as
// they are; the IPv6 case runs in a network namespace of its own.
#include <gtest/gtest.h>

#include <thread>

#include "network/support/network_namespace.h"
#include "network_prefix.h"
#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// Greeted from `source`, or nothing when the server closed the connection at accept.
std::unique_ptr<WsClient> admittedFrom(const std::string& source, std::uint16_t port, const std::string& host = "127.0.0.1") {
    try {
        return greetedClientFrom(source, port, "u-" + std::to_string(std::hash<std::string>{}(source) % 100000), "N",
                                 host);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A room that outlives its creator's leaving; the refusal, if any.
std::optional<OpFailed> createAndLeave(WsClient& c) {
    RoomOptions o;
    o.maxPlayers = 4;
    o.emptyRoomTtlMs = 60'000;
    return testing::createAndLeave(c, "", o);
}

// Addresses `first`..`first + count - 1` of one network, e.g. ("127.0.1.", 1, 3).
std::vector<std::string> addressesOf(const std::string& network, int first, int count) {
    std::vector<std::string> out;
    for (int i = first; i < first + count; ++i) out.push_back(network + std::to_string(i));
    return out;
}

// Connections from `sources`; how many the server took (they stay open in `held`).
int admittedCount(const std::vector<std::string>& sources, std::uint16_t port, const std::string& host,
                  std::vector<std::unique_ptr<WsClient>>& held) {
    int admitted = 0;
    for (const std::string& source : sources)
        if (auto c = admittedFrom(source, port, host)) held.push_back(std::move(c)), ++admitted;
    return admitted;
}

TEST(NetworkOrigin, AnAddressBelongsToItsSlash24OrSlash64) {
    const struct {
        const char* text;
        const char* address;
        const char* prefix;
    } cases[] = {
        {"203.0.113.77", "203.0.113.77", "203.0.113.0/24"},
        {"::ffff:203.0.113.77", "203.0.113.77", "203.0.113.0/24"},  // dual stack's view of IPv4
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:0db8:0001:0002:0000:0000:0000:0001", "2001:db8:1:2::1", "2001:db8:1:2::/64"},  // one spelling
        {"::1", "::1", "::/64"},
        {"not an address", "not an address", "not an address"},
    };
    for (const auto& c : cases) {
        const server::NetworkOrigin origin = server::networkOriginOf(c.text);
        EXPECT_EQ(origin.address, c.address) << c.text;
        EXPECT_EQ(origin.prefix, c.prefix) << c.text;
    }
}

TEST(ServerPrefixCaps, ConnectionsFromOneIpv4NetworkAreCappedWhateverTheirAddresses) {
    ServerProcess server({"--max-connections-per-prefix", "6"});
    std::vector<std::unique_ptr<WsClient>> held;
    EXPECT_EQ(admittedCount(addressesOf("127.0.1.", 1, 9), server.port(), "127.0.0.1", held), 6)
        << "nine addresses of 127.0.1.0/24, one connection each";
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_connections_refused_total{cap=\"per_prefix\"}",
                                  [](long long refused) { return refused == 3; }));
    // Another network is not held back by that one.
    EXPECT_EQ(admittedCount(addressesOf("127.0.2.", 1, 2), server.port(), "127.0.0.1", held), 2);
    // A connection gone gives its network's place back.
    held.erase(held.begin());
    std::unique_ptr<WsClient> late;
    for (int attempt = 0; attempt < 30 && !late; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(100ms);  // the server sees the socket go a moment later
        late = admittedFrom("127.0.1.200", server.port());
    }
    EXPECT_TRUE(late);
}

TEST(ServerPrefixCaps, RoomsFromOneIpv4NetworkAreCapped) {
    ServerProcess server({"--max-rooms-per-prefix", "6"});
    auto first = admittedFrom("127.0.1.1", server.port());
    auto second = admittedFrom("127.0.1.2", server.port());
    ASSERT_TRUE(first && second);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(createAndLeave(*first)) << i;
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(createAndLeave(*second)) << i;
    const auto refused = createAndLeave(*second);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kGameFull);
    EXPECT_NE(refused->message.find("network"), std::string::npos) << refused->message;
    EXPECT_FALSE(second->closedWithin(200ms)) << "a fair client on a busy network earns no strike";
    auto elsewhere = admittedFrom("127.0.2.1", server.port());
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(createAndLeave(*elsewhere));
}

TEST(ServerPrefixCaps, ANearlyFullTableKeepsItsLastRoomsForNetworksHoldingFew) {
    ServerProcess server({"--max-rooms", "20"});
    auto few = admittedFrom("127.0.2.1", server.port());
    ASSERT_TRUE(few);
    ASSERT_FALSE(createAndLeave(*few));
    // One network fills the table from five addresses (four rooms a connection).
    std::vector<std::unique_ptr<WsClient>> many;
    int created = 0;
    std::optional<OpFailed> stopped;
    for (const std::string& source : addressesOf("127.0.1.", 1, 5)) {
        many.push_back(admittedFrom(source, server.port()));
        ASSERT_TRUE(many.back());
        for (int i = 0; i < 4 && !stopped; ++i)
            if (!(stopped = createAndLeave(*many.back()))) ++created;
        if (stopped) break;
    }
    EXPECT_EQ(created, 17) << "from 18 rooms of 20 on, a network holding its share gets no more";
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->code, kGameFull);
    EXPECT_NE(stopped->message.find("share"), std::string::npos) << stopped->message;
    // The network holding one room, and one holding none, still get theirs.
    EXPECT_FALSE(createAndLeave(*few));
    auto fresh = admittedFrom("127.0.3.1", server.port());
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(createAndLeave(*fresh));
    const auto full = createAndLeave(*fresh);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code, kGameFull);
    EXPECT_NE(full->message.find("most rooms"), std::string::npos) << full->message;
}

TEST(ServerPrefixCaps, OneIpv6SlashSixtyFourIsOneNetworkAndMappedIpv4IsIpv4) {
    std::string report;
    switch (rerunInNetworkNamespace(report)) {
        case NamespaceRun::Unavailable: GTEST_SKIP() << report;
        case NamespaceRun::Finished: EXPECT_TRUE(report.empty()) << report; return;
        case NamespaceRun::Inside: break;
    }
    std::vector<std::string> addresses = addressesOf("fd00:1::", 1, 8);
    addresses.push_back("fd00:2::1");
    ASSERT_TRUE(addLoopbackAddresses(addresses));
    // Dual stack: IPv4 clients arrive as ::ffff:a.b.c.d.
    ServerProcess server({"--host", "::", "--max-connections-per-prefix", "4", "--max-rooms-per-prefix", "3"});
    std::vector<std::unique_ptr<WsClient>> held;
    EXPECT_EQ(admittedCount(addressesOf("fd00:1::", 1, 6), server.port(), "::1", held), 4)
        << "six addresses of fd00:1::/64";
    EXPECT_EQ(admittedCount({"fd00:2::1"}, server.port(), "::1", held), 1);
    EXPECT_EQ(admittedCount(addressesOf("127.0.1.", 1, 6), server.port(), "127.0.0.1", held), 4)
        << "mapped addresses of 127.0.1.0/24";
    EXPECT_EQ(admittedCount({"127.0.2.1"}, server.port(), "127.0.0.1", held), 1)
        << "another /24 is another network, though every mapped address shares ::/64";

    // Rooms: three from the /64, over two of its addresses; then only elsewhere.
    ASSERT_FALSE(createAndLeave(*held[0]));
    ASSERT_FALSE(createAndLeave(*held[0]));
    ASSERT_FALSE(createAndLeave(*held[1]));
    const auto refused = createAndLeave(*held[2]);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kGameFull);
    EXPECT_FALSE(createAndLeave(*held[4])) << "fd00:2::1";
}

}  // namespace
}  // namespace parvanta::testing
