// The lines the social services of several processes send each other, and
// the presence they keep of each other's users.
#include <gtest/gtest.h>

#include <algorithm>

#include "social_event.h"
#include "social_remote_presence.h"
#include "wire/social_messages.h"

namespace parvanta::server {
namespace {

using Kind = SocialEvent::Kind;

TEST(SocialScaleEvents, EveryKindComesBackAsItWasSent) {
    // Fields a kind doesn't use stay empty or zero and must come back so. One text holds the
    // separator and a line break, another is empty, and one nick has a letter outside ASCII.
    const SocialEvent events[] = {
        {Kind::Alive, "0a1b2c3d4e5f6789", {}, {}, 0, {}},
        {Kind::Ask, "0a1b2c3d4e5f6789", {}, {}, 0, {}},
        {Kind::Status, "0a1b2c3d4e5f6789", "ann", {}, 2, {}},
        {Kind::Status, "0a1b2c3d4e5f6789", "ann", {}, SocialEvent::kGone, {}},
        {Kind::Message, "0a1b2c3d4e5f6789", "ann", "bob", 0, "INVITE;a|b;500\nnext line"},
        {Kind::Message, "0a1b2c3d4e5f6789", "ann", "bob", 0, ""},
        {Kind::Request, "0a1b2c3d4e5f6789", "ann", "bob", 0, {}},
        {Kind::RequestTaken, "0a1b2c3d4e5f6789", "ann", "bob", 0, {}},
        {Kind::Friendship, "0a1b2c3d4e5f6789", "ann", "bob", 1, {}},
        {Kind::Friendship, "0a1b2c3d4e5f6789", "ann", "bob", 0, {}},
        {Kind::Nick, "0a1b2c3d4e5f6789", "ann", {}, 0, "Zoë | the first"},
    };
    for (const SocialEvent& sent : events) {
        // Fields are compared one by one so that a failure names the field that changed on the
        // way.
        const std::string line = encodeSocialEvent(sent);
        std::string why;
        const auto heard = decodeSocialEvent(line, why);
        ASSERT_TRUE(heard) << line << ": " << why;
        EXPECT_EQ(heard->kind, sent.kind) << line;
        EXPECT_EQ(heard->origin, sent.origin) << line;
        EXPECT_EQ(heard->user, sent.user) << line;
        EXPECT_EQ(heard->other, sent.other) << line;
        EXPECT_EQ(heard->number, sent.number) << line;
        EXPECT_EQ(heard->text, sent.text) << line;
    }
}

TEST(SocialScaleEvents, ALineFromAnotherProcessIsCheckedLikeAClientsFrame) {
    const std::string tooLong(wire::kMaxPrivateMessageBytes + 1, 'x');
    // Numbers must be whole and in range (256, -2 and 2x fail), a friendship is 0 or 1 only, user
    // ids must already be lower case and no guest's, and surplus or absent fields are refused. The
    // long message is one byte over the limit.
    const std::string lines[] = {
        "",
        "shout|0a1b",
        "alive",
        "alive|",
        "alive|XYZ",
        "alive|0a1b|",
        "status|0a1b|ann",
        "status|0a1b|ann|256",
        "status|0a1b|ann|-2",
        "status|0a1b|ann|2x",
        "status|0a1b|Ann|2",
        "status|0a1b|guest-4|2",
        "request|0a1b|ann",
        "request|0a1b|ann|bob|extra",
        "friend|0a1b|ann|bob|2",
        "message|0a1b|ann|bo b|hi",
        "message|0a1b|ann|bob|" + tooLong,
        "nick|0a1b|ann|" + std::string(100, 'n'),
    };
    for (const std::string& line : lines) {
        std::string why;
        EXPECT_FALSE(decodeSocialEvent(line, why)) << line;
        // A refused line must also say why; the string starts empty for every line, so a reason
        // can't be left over from the one before.
        EXPECT_FALSE(why.empty()) << line;
    }
}

TEST(SocialScaleEvents, OriginIdsDifferFromRunToRun) {
    const std::string a = freshOriginId();
    const std::string b = freshOriginId();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
    std::string why;
    // A fresh id must pass the decoder's own check of origins, or other processes would refuse
    // every line this one sends.
    EXPECT_TRUE(decodeSocialEvent("alive|" + a, why)) << why;
}

TEST(SocialScaleEvents, UsersElsewhereStayWhileTheirProcessIsHeard) {
    using namespace std::chrono_literals;
    RemotePresence remote;
    // Times are passed in, so silence is simulated without sleeping.
    const auto t0 = RemotePresence::Clock::time_point{} + 1h;
    remote.setStatus("a1", "ann", 0, t0);
    remote.setStatus("b2", "ann", 2, t0);
    remote.setStatus("b2", "bob", 3, t0);
    // Status 0 still counts as online.
    EXPECT_TRUE(remote.isOnline("ann"));
    EXPECT_EQ(remote.statusOf("ann"), 2);  // the highest of its processes
    EXPECT_EQ(remote.statusOf("cid"), wire::kStatusOffline);

    // Only b2's entry for ann goes; a1 still holds her with 0, so she stays online and her status
    // falls from 2 to 0.
    remote.setStatus("b2", "ann", SocialEvent::kGone, t0);
    EXPECT_TRUE(remote.isOnline("ann"));
    EXPECT_EQ(remote.statusOf("ann"), 0);

    remote.heard("a1", t0 + 6s);
    // b2 has been silent for 6 s, which is within the 7 s allowed.
    EXPECT_TRUE(remote.dropSilent(t0 + 6s, 7s).empty());
    // Now b2 is 8 s silent and a1 only 2 s, so bob alone is reported; ann had left b2 already.
    std::vector<std::string> left = remote.dropSilent(t0 + 8s, 7s);  // b2 silent since t0
    EXPECT_EQ(left, std::vector<std::string>{"bob"});
    EXPECT_FALSE(remote.isOnline("bob"));
    EXPECT_TRUE(remote.isOnline("ann"));
    // a1 was last heard at 6 s, 8 s ago. With it goes the last user, and the processes themselves
    // are forgotten too.
    left = remote.dropSilent(t0 + 14s, 7s);
    EXPECT_EQ(left, std::vector<std::string>{"ann"});
    EXPECT_EQ(remote.users(), 0u);
    EXPECT_EQ(remote.origins(), 0u);
}

}  // namespace
}  // namespace parvanta::server
