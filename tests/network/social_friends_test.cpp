// The social services against the real server and a real database file:
// only a user id proven by its secret speaks; friend requests become
// friendships both users see, kept across a restart; presence and private
// messages reach friends only, stamped with the sender the server knows.
#include <algorithm>
#include <thread>

#include "network/social_test_support.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// Neither an empty id nor an id without proof gets any social service. Both clients go through the
// same table, so the two kinds of refusal can't drift apart.
TEST_F(SocialTest, GuestsAndUnprovenIdsAreRefusedEveryRequest) {
    ServerProcess server(flags());
    auto guest = socialClient(server.port(), "", "Guest");
    auto unproven = socialClient(server.port(), "u-old", "Old", false);
    // Each request is paired with the op name its refusal must carry, since that name is how a
    // client tells which request failed. A new social request belongs in this table too.
    const std::vector<std::pair<ClientMessage, std::string>> requests = {
        {Subscribe{std::string(kInvitationsChannel)}, "subscribe"},
        {SetStatus{kStatusOnline}, "setStatus"},
        {SendPrivateMessage{"u-ana", "hi"}, "privateMessage"},
        {RequestFriend{"u-ana"}, "friendRequest"},
        {AnswerFriendRequest{"u-ana", true}, "friendAnswer"},
        {RemoveFriend{"u-ana"}, "removeFriend"},
        {ListFriends{}, "friends"},
        {ReportScore{5}, "reportScore"},
        {ShowLeaderboard{}, "leaderboard"},
        {ReportUsage{1, {UsageCount{"freeSpin", "2026-01-01", 1}}}, "usage"},
    };
    for (WsClient* c : {guest.get(), unproven.get()})
        for (const auto& [request, op] : requests) {
            // One request at a time, its refusal awaited before the next goes out, so every answer
            // is matched with the request that caused it.
            c->send(request);
            const auto failed = refusal(*c);
            ASSERT_TRUE(failed) << op;
            EXPECT_EQ(failed->op, op);
            EXPECT_EQ(failed->code, kSocialUnavailable) << op;
        }
    // Refusals are answers, not strikes: the connection is still served.
    guest->send(Ping{7});
    EXPECT_TRUE(guest->waitFor<Pong>());
}

TEST_F(SocialTest, AnAcceptedRequestIsAFriendshipOfBothThatOutlivesARestart) {
    {
        // The inner scope ends the first server. Locals go in reverse order, so both clients are
        // gone before their server, and the second one starts only after that.
        ServerProcess server(flags());
        auto ana = socialClient(server.port(), "u-ana", "Ana");
        auto bo = socialClient(server.port(), "U-Bo", "Bo");  // ids are folded to lower case
        ASSERT_TRUE(subscribed(*ana));
        ana->send(RequestFriend{"U-BO"});
        // Ana's request and Bo's answer travel on different connections, which nothing orders.
        // Letting Ana's settle first keeps the answer from overtaking the request and being
        // refused with kNoSuchRequest.
        ASSERT_TRUE(settled(*ana));
        bo->send(AnswerFriendRequest{"u-ana", true});
        const auto toBo = bo->waitFor<FriendAdded>();
        const auto toAna = ana->waitFor<FriendAdded>();
        // Both sides are told, each about the other. The check must come before the fields are
        // read, as an optional left empty by a timeout can't be dereferenced.
        ASSERT_TRUE(toBo && toAna);
        EXPECT_EQ(toBo->peer.userId, "u-ana");
        EXPECT_EQ(toBo->peer.nickName, "Ana");
        EXPECT_EQ(toAna->peer.userId, "u-bo");
        EXPECT_EQ(toAna->peer.nickName, "Bo");
        // Bo renames; his friends' lists show the new name.
        bo->send(SetPlayer{std::string("Bodo"), {}});
        // Bo's rename has to be handled before Ana's list is fetched on her own connection, or the
        // list could still hold the old nick.
        ASSERT_TRUE(settled(*bo));
        const auto anaList = settled(*ana);
        ASSERT_TRUE(anaList);
        ASSERT_EQ(anaList->friends.size(), 1u);
        EXPECT_EQ(anaList->friends[0].nickName, "Bodo");
        // The request was used up.
        bo->send(AnswerFriendRequest{"u-ana", true});
        EXPECT_EQ(refusal(*bo)->code, kNoSuchRequest);
    }
    ServerProcess again(flags());
    auto ana = socialClient(again.port(), "u-ana", "Ana");
    auto bo = socialClient(again.port(), "u-bo", "Bo");
    const auto anaList = settled(*ana);
    const auto boList = settled(*bo);
    ASSERT_TRUE(anaList && boList);
    EXPECT_EQ(friendIds(*anaList), std::vector<std::string>{"u-bo"});
    // Bo's new client is given the nick Bo again, yet the list must show Bodo: the stored rename
    // outlives both the restart and his reconnecting.
    EXPECT_EQ(anaList->friends[0].nickName, "Bodo");
    EXPECT_EQ(friendIds(*boList), std::vector<std::string>{"u-ana"});
}

TEST_F(SocialTest, FriendRequestsThatCannotBeMadeOrAnswered) {
    // The lifetime of a request is cut to one second so that the expiry further down can be waited
    // for.
    ServerProcess server(flags({"--friend-request-ttl-ms", "1000"}));
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    auto bo = socialClient(server.port(), "u-bo", "Bo");
    auto cy = socialClient(server.port(), "u-cy", "Cy");
    // Cy is made a friend beforehand for the row that asks an existing friend; he must also be the
    // only friend left at the end.
    ASSERT_TRUE(befriend(*ana, "u-ana", *cy, "u-cy"));
    // All rows are sent by Ana on one connection. Ids are compared after folding, so U-ANA is
    // still herself, and a guest or malformed id is refused as invalid, not as unknown.
    const struct {
        ClientMessage request;
        short code;
        const char* what;
    } cases[] = {
        {RequestFriend{"u-ana"}, kOperationInvalid, "a request to oneself"},
        {RequestFriend{"U-ANA"}, kOperationInvalid, "a request to oneself, spelt otherwise"},
        {RequestFriend{"u-cy"}, kOperationInvalid, "a request to a friend"},
        {RequestFriend{"guest-3"}, kOperationInvalid, "a request to a guest"},
        {RequestFriend{"no spaces"}, kOperationInvalid, "a request to an id no user has"},
        {AnswerFriendRequest{"u-bo", true}, kNoSuchRequest, "an answer to no request"},
        {RemoveFriend{"u-bo"}, kNotAFriend, "removing a stranger"},
    };
    for (const auto& c : cases) {
        ana->send(c.request);
        const auto failed = refusal(*ana);
        ASSERT_TRUE(failed) << c.what;
        EXPECT_EQ(failed->code, c.code) << c.what << ": " << failed->message;
    }
    // A declined request is gone, and declining tells nobody anything.
    bo->send(RequestFriend{"u-ana"});
    ASSERT_TRUE(settled(*bo));
    ana->send(AnswerFriendRequest{"u-bo", false});
    // Same connection, so the two answers are handled in order: the decline uses up the request
    // and the acceptance finds none.
    ana->send(AnswerFriendRequest{"u-bo", true});
    EXPECT_EQ(refusal(*ana)->code, kNoSuchRequest);
    // Silence can only be shown by waiting. The 200 ms cover both the decline and the acceptance
    // that failed.
    EXPECT_FALSE(bo->waitFor<FriendAdded>(200ms));
    // An expired one too.
    bo->send(RequestFriend{"u-ana"});
    ASSERT_TRUE(settled(*bo));
    // 1200 ms is the lifetime of 1000 ms plus a margin of 200. Shortening it towards 1000 would
    // make the outcome a matter of timing.
    std::this_thread::sleep_for(1200ms);
    ana->send(AnswerFriendRequest{"u-bo", true});
    EXPECT_EQ(refusal(*ana)->code, kNoSuchRequest);
    EXPECT_EQ(friendIds(*settled(*ana)), std::vector<std::string>{"u-cy"});
}

TEST_F(SocialTest, FriendRequestsAreLimitedPerSenderAndPerReceiver) {
    ServerProcess server(flags());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    // Ten different receivers, none of whom ever connects, so only the sender's own allowance is
    // used up. The eleventh request, to u-to-10, is the first one over it.
    for (int i = 0; i < 10; ++i) ana->send(RequestFriend{"u-to-" + std::to_string(i)});
    ASSERT_TRUE(settled(*ana));
    EXPECT_FALSE(refusal(*ana, 100ms)) << "ten a minute are fair";
    ana->send(RequestFriend{"u-to-10"});
    EXPECT_EQ(refusal(*ana)->code, kRateLimited);
    // Many senders at one receiver: the receiver's bound holds too.
    std::vector<std::unique_ptr<WsClient>> senders;
    int limited = 0;
    // Every sender is new and asks once, so no sender's limit can be reached and any refusal comes
    // from the receiver's. Of 21 requests 20 fit and the last is refused.
    for (int i = 0; i < 21; ++i) {
        senders.push_back(socialClient(server.port(), "u-from-" + std::to_string(i), "F"));
        senders.back()->send(RequestFriend{"u-popular"});
        // A request that succeeds is not answered to its sender, so a list is asked for as well:
        // next() then gives either the refusal or the list, without waiting for a timeout.
        senders.back()->send(ListFriends{});
        const auto answer = senders.back()->next();
        ASSERT_TRUE(answer);
        if (const auto* failed = std::get_if<SocialFailed>(&*answer)) limited += failed->code == kRateLimited;
    }
    EXPECT_EQ(limited, 1);
}

TEST_F(SocialTest, PresenceReachesFriendsOnlyAndEndsWithTheLastConnection) {
    ServerProcess server(flags());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    auto bo = socialClient(server.port(), "u-bo", "Bo");
    auto stranger = socialClient(server.port(), "u-zed", "Zed");
    ASSERT_TRUE(befriend(*ana, "u-ana", *bo, "u-bo"));
    // The stranger subscribes too. Otherwise his silence below could come from the missing
    // subscription and would prove nothing about friendship.
    for (WsClient* c : {ana.get(), bo.get(), stranger.get()}) ASSERT_TRUE(subscribed(*c));
    ana->send(SetStatus{kStatusOnline});
    const auto seen = bo->waitFor<FriendStatus>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->userId, "u-ana");
    EXPECT_EQ(seen->status, kStatusOnline);
    EXPECT_FALSE(stranger->waitFor<FriendStatus>(200ms));
    // Setting status needs a subscription; other channels do not exist.
    stranger->send(Subscribe{"lobbyChannel"});
    EXPECT_EQ(refusal(*stranger)->code, kOperationInvalid);
    auto unsubscribed = socialClient(server.port(), "u-cy", "Cy");
    unsubscribed->send(SetStatus{kStatusOnline});
    EXPECT_EQ(refusal(*unsubscribed)->code, kOperationInvalid);

    // A second device of Ana; Bo's new connection hears who is online.
    auto anaTablet = socialClient(server.port(), "u-ana", "Ana");
    ASSERT_TRUE(subscribed(*anaTablet));
    auto boPhone = socialClient(server.port(), "u-bo", "Bo");
    boPhone->send(Subscribe{std::string(kInvitationsChannel)});
    ASSERT_TRUE(boPhone->waitFor<Subscribed>());
    // Ana set her status before this connection existed, so what arrives here is the server's own
    // report on subscribing, not a change passed on.
    const auto online = boPhone->waitFor<FriendStatus>();
    ASSERT_TRUE(online);
    EXPECT_EQ(online->userId, "u-ana");
    EXPECT_EQ(online->status, kStatusOnline);
    // One device going changes nothing; the last one makes her offline.
    ana.reset();
    // The tablet is still connected, so Bo must hear nothing. A server that announced each closed
    // connection would fail here.
    EXPECT_FALSE(bo->waitFor<FriendStatus>(300ms));
    anaTablet->close();
    const auto gone = bo->waitFor<FriendStatus>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, kStatusOffline);
    // The list is asked for separately, as the pushed status and the listed one must agree.
    const auto list = settled(*bo);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->friends.at(0).status, kStatusOffline);
}

TEST_F(SocialTest, PrivateMessagesGoToEveryDeviceOfAFriendStampedWithTheSender) {
    ServerProcess server(flags());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    auto bo = socialClient(server.port(), "u-bo", "Bo");
    auto boTablet = socialClient(server.port(), "u-bo", "Bo");
    auto stranger = socialClient(server.port(), "u-zed", "Zed");
    auto cy = socialClient(server.port(), "u-cy", "Cy");
    ASSERT_TRUE(befriend(*ana, "u-ana", *bo, "u-bo"));
    ASSERT_TRUE(befriend(*ana, "u-ana", *cy, "u-cy"));
    // Offline: Cy's only connection has gone.
    cy->send(SetStatus{kStatusOnline});
    // Ana has to see Cy arrive first, so that the next status she reads is his leaving. Waiting
    // for that one also makes sure the server has noticed the closed connection before she writes.
    ASSERT_TRUE(ana->waitFor<FriendStatus>());
    cy->close();
    ASSERT_EQ(ana->waitFor<FriendStatus>()->status, kStatusOffline);
    ana->send(SendPrivateMessage{"u-cy", "hello"});
    // Cy is a friend, so the refusal names his absence. kNotAFriend is kept for people without a
    // friendship, as the stranger below shows.
    EXPECT_EQ(refusal(*ana)->code, kUserOffline);
    for (WsClient* c : {boTablet.get(), stranger.get()}) ASSERT_TRUE(subscribed(*c));

    const std::string invitation = "INVITE_TO_PLAY_PRIVATE;Ana;500;123456";
    ana->send(SendPrivateMessage{"U-BO", invitation});
    // One message, sent to the id in capitals, reaches both of Bo's connections. The sender's id
    // comes from the server, as the request has no field for it.
    for (WsClient* c : {bo.get(), boTablet.get()}) {
        const auto heard = c->waitFor<PrivateMessage>();
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->fromUserId, "u-ana");
        EXPECT_EQ(heard->text, invitation);
    }
    stranger->send(SendPrivateMessage{"u-bo", "let me in"});
    EXPECT_EQ(refusal(*stranger)->code, kNotAFriend);
    EXPECT_FALSE(bo->waitFor<PrivateMessage>(200ms));

    // 512 bytes is the most; beyond it the frame is refused as malformed.
    ana->send(SendPrivateMessage{"u-bo", std::string(kMaxPrivateMessageBytes, 'x')});
    EXPECT_EQ(bo->waitFor<PrivateMessage>()->text.size(), kMaxPrivateMessageBytes);
    // The oversized text is put into a frame by hand and is answered with a general Error, not
    // with the refusal that social requests get. Bo must receive nothing, not a shortened text.
    ana->sendText(R"({"op":"privateMessage","to":"u-bo","text":")" + std::string(kMaxPrivateMessageBytes + 1, 'x') + "\"}");
    EXPECT_TRUE(ana->waitFor<Error>());
    EXPECT_FALSE(bo->waitFor<PrivateMessage>(200ms));

    // 20 in ten seconds from one sender (one already went, and the long one).
    for (int i = 0; i < 18; ++i) ana->send(SendPrivateMessage{"u-bo", "m" + std::to_string(i)});
    ana->send(SendPrivateMessage{"u-bo", "one too many"});
    EXPECT_EQ(refusal(*ana)->code, kRateLimited);
    int heard = 0;
    // Ends at the first 300 ms without a message, so a lost message shows as a count below 18 and
    // not as a hang.
    while (const auto m = bo->waitFor<PrivateMessage>(300ms)) {
        EXPECT_NE(m->text, "one too many");
        ++heard;
    }
    EXPECT_EQ(heard, 18);
}

TEST_F(SocialTest, EitherFriendEndsTheFriendshipAlone) {
    ServerProcess server(flags());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    auto bo = socialClient(server.port(), "u-bo", "Bo");
    ASSERT_TRUE(befriend(*ana, "u-ana", *bo, "u-bo"));
    ASSERT_TRUE(subscribed(*bo));
    // Only Ana acts. Both get a notice, and each notice names the other one, not the person who
    // ended it.
    ana->send(RemoveFriend{"u-bo"});
    const auto toAna = ana->waitFor<FriendRemoved>();
    const auto toBo = bo->waitFor<FriendRemoved>();
    ASSERT_TRUE(toAna && toBo);
    EXPECT_EQ(toAna->userId, "u-bo");
    EXPECT_EQ(toBo->userId, "u-ana");
    EXPECT_TRUE(settled(*ana)->friends.empty());
    EXPECT_TRUE(settled(*bo)->friends.empty());
    ana->send(SendPrivateMessage{"u-bo", "still there?"});
    // Bo is still connected, so the refusal can only come from the friendship being gone.
    EXPECT_EQ(refusal(*ana)->code, kNotAFriend);
    // And they may become friends again.
    EXPECT_TRUE(befriend(*bo, "u-bo", *ana, "u-ana"));
}

}  // namespace
}  // namespace parvanta::testing

namespace parvanta::testing {
namespace {

// The bindings that prove who may use a friendship outlive a restart with
// it: nobody binds a known user's id with a secret of his own meanwhile.
TEST_F(SocialTest, AfterARestartAUsersIdStillWantsItsSecret) {
    {
        ServerProcess server(flags());
        auto ana = socialClient(server.port(), "u-ana", "Ana");
        auto bo = socialClient(server.port(), "u-bo", "Bo");
        ASSERT_TRUE(befriend(*ana, "u-ana", *bo, "u-bo"));
    }
    ServerProcess again(flags());
    // Greets by hand, because the Hello must carry a known id with a different secret.
    auto thief = std::make_unique<WsClient>();
    thief->connect(again.port());
    wire::Hello hello{wire::kProtocolVersion, "u-bo", "Thief", "1", {}};
    hello.secret = "a-secret-of-the-thief-0123456789";
    thief->send(hello);
    // The refusal comes as an Error to the greeting itself, before any social request has been
    // made.
    const auto refused = thief->waitFor<wire::Error>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, wire::kIdentityRefused);
}

}  // namespace
}  // namespace parvanta::testing
