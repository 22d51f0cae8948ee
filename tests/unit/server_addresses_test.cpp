// The device's list of a deployment's addresses: how it is read, the order
// connections go through it, and which redirect targets it trusts with the
// identity secret.
#include "online/server_addresses.h"

#include <gtest/gtest.h>

namespace parvanta {
namespace {

TEST(ServerAddresses, ReadsAddressesApartByCommasOrSpacesAndGoesRoundThem) {
    ServerAddresses addresses(" ws://a:1/ws,ws://b:2/ws  wss://c/ws ,");
    const std::vector<std::string> expected = {"ws://a:1/ws", "ws://b:2/ws", "wss://c/ws"};
    EXPECT_EQ(addresses.list(), expected);
    EXPECT_EQ(addresses.current(), "ws://a:1/ws");
    addresses.follow("ws://b:7/ws");
    EXPECT_EQ(addresses.current(), "ws://b:7/ws");
    EXPECT_TRUE(addresses.moveOn());
    EXPECT_EQ(addresses.current(), "ws://b:2/ws") << "a lost followed address goes back to the list";
    EXPECT_TRUE(addresses.moveOn());
    EXPECT_TRUE(addresses.moveOn());
    EXPECT_EQ(addresses.current(), "ws://a:1/ws");
}

TEST(ServerAddresses, OneAddressHasNoOtherToTry) {
    ServerAddresses one("ws://a:1/ws");
    EXPECT_FALSE(one.moveOn());
    EXPECT_EQ(one.current(), "ws://a:1/ws");
    ServerAddresses none("");
    EXPECT_EQ(none.current(), "");
    EXPECT_FALSE(none.trusts("ws://a/ws"));
}

TEST(ServerAddresses, TrustsOnlyTheDeploymentsHostsAndNeverLessThanItsSecurity) {
    const ServerAddresses addresses("ws://Game.example:8080/ws,wss://secure.example/ws,ws://[::1]:9000/ws");
    struct Case {
        const char* address;
        bool trusted;
    };
    const Case cases[] = {
        {"ws://game.example:8081/ws", true},   // another process on a known host
        {"wss://game.example/ws", true},        // more security is fine
        {"ws://GAME.EXAMPLE:1/ws", true},       // host names have no case
        {"wss://secure.example:444/ws", true},
        {"ws://secure.example/ws", false},      // the secret would go in the clear
        {"ws://[::1]:9001/ws", true},
        {"ws://other.example/ws", false},
        {"ws://game.example.other.example/ws", false},
        {"ws://game.example@other.example/ws", false},
        {"http://game.example/ws", false},
        {"game.example:8081", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(addresses.trusts(c.address), c.trusted) << c.address;
}

TEST(ServerAddresses, HostOfAnAddress) {
    EXPECT_EQ(ServerAddresses::hostOf("ws://Host:1/ws"), "host");
    EXPECT_EQ(ServerAddresses::hostOf("wss://host"), "host");
    EXPECT_EQ(ServerAddresses::hostOf("ws://host?x=1"), "host");
    EXPECT_EQ(ServerAddresses::hostOf("ws://[::1]:9/ws"), "[::1]");
    EXPECT_EQ(ServerAddresses::hostOf("ws://[::1"), "");
    EXPECT_EQ(ServerAddresses::hostOf("ws://u@host/ws"), "");
}

}  // namespace
}  // namespace parvanta
