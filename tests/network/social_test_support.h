// What the social services' tests share: a server with its own database
// folder, connections proven by a secret, and the steps that make two users
// friends.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {

// Each user's device keeps one secret; these tests derive it from the id.
// (The server folds ids to lower case, so the device's id is the folded one.)
inline std::string secretOf(std::string userId) {
    std::transform(userId.begin(), userId.end(), userId.begin(), [](unsigned char c) { return std::tolower(c); });
    return "secret-of-" + userId + "-0123456789abcdef";
}

// A hello for `userId` with its secret, welcomed; "" gives a guest, and
// `withSecret` false an id that is never bound.
inline std::unique_ptr<WsClient> socialClient(std::uint16_t port, const std::string& userId, const std::string& nick,
                                              bool withSecret = true) {
    auto c = std::make_unique<WsClient>();
    c->connect(port);
    wire::Hello hello{wire::kProtocolVersion, userId, nick, "1", {}};
    if (withSecret && !userId.empty()) hello.secret = secretOf(userId);
    c->send(hello);
    const auto welcome = c->waitFor<wire::Welcome>();
    if (!welcome) throw std::runtime_error("no welcome for " + userId);
    return c;
}

// Everything `c` asked before is done: its requests reach the social
// service in order, and this one is answered.
inline std::optional<wire::FriendList> settled(WsClient& c) {
    c.send(wire::ListFriends{});
    return c.waitFor<wire::FriendList>();
}

inline std::optional<wire::SocialFailed> refusal(WsClient& c, std::chrono::milliseconds timeout = 3s) {
    return c.waitFor<wire::SocialFailed>(timeout);
}

inline bool subscribed(WsClient& c) {
    c.send(wire::Subscribe{std::string(wire::kInvitationsChannel)});
    return c.waitFor<wire::Subscribed>().has_value();
}

// `a` asks, `b` accepts; both hear friendAdded (subscribed, as a device is).
inline bool befriend(WsClient& a, const std::string& aId, WsClient& b, const std::string& bId) {
    if (!subscribed(a) || !subscribed(b)) return false;
    a.send(wire::RequestFriend{bId});
    if (!settled(a)) return false;
    b.send(wire::AnswerFriendRequest{aId, true});
    const auto toB = b.waitFor<wire::FriendAdded>();
    const auto toA = a.waitFor<wire::FriendAdded>();
    return toA && toB && toA->peer.userId == bId && toB->peer.userId == aId;
}

inline std::vector<std::string> friendIds(const wire::FriendList& list) {
    std::vector<std::string> ids;
    for (const wire::Friend& f : list.friends) ids.push_back(f.userId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A folder of its own for the database, removed afterwards.
class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/parvanta-social-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<std::string> flags(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"--data-dir", folder.string(), "--new-identities-per-prefix", "1000"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    std::filesystem::path folder;
};

}  // namespace parvanta::testing
