// The texts of the social features: invitations as they travel, the match's
// friend-request message, friends' statuses and how the friends list writes
// and filters names.
#include <gtest/gtest.h>

#include "online/social_friend_request.h"
#include "online/social_friends.h"
#include "online/social_invitation.h"
#include "ui/friends_list_text.h"

namespace parvanta {
namespace {

// Writing and reading are checked against each other. The room code starts with a zero and is
// compared as text, because held as a number "012345" would come back as 12345.
TEST(InvitationText, IsMarkerNameFeeAndCodeAndReadsBack) {
    const std::string text = invitationText("Ann", 500, "012345");
    EXPECT_EQ(text, "INVITE_TO_PLAY_PRIVATE;Ann;500;012345");
    const InvitationReading reading = readInvitation(text);
    // An ASSERT, because the lines below look inside the optional; when it is empty, the refusal
    // is printed as the reason.
    ASSERT_TRUE(reading.invitation) << reading.refusal;
    EXPECT_EQ(reading.invitation->inviterName, "Ann");
    EXPECT_EQ(reading.invitation->fee, 500);
    EXPECT_EQ(reading.invitation->roomCode, "012345");
}

TEST(InvitationText, EveryBadFormIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        // Only a piece of the message is matched, so a refusal may be reworded as long as it keeps
        // these words.
        const char* reason;  // a part of the refusal
    };
    // The rows show which check answers first. A marker alone counts as 1 field, while an empty
    // code after the third ';' is still a fourth field and fails on its digits. 99999999999 is too
    // large for a 32-bit int and is refused as no number, whereas 501, 0 and -500 are read as
    // numbers and then fail as fees.
    const Case cases[] = {
        {"hello", "marker"},
        {"INVITE_TO_PLAY_PRIVATE", "1 fields"},
        {"INVITE_TO_PLAY_PRIVATE;Ann", "2 fields"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500", "3 fields"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;;123456", "not a number"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;five hundred;123456", "not a number"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500x;123456", "not a number"},
        {"INVITE_TO_PLAY_PRIVATE;Ann; 500;123456", "not a number"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;99999999999;123456", "not a number"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;501;123456", "fees"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;-500;123456", "fees"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;0;123456", "fees"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500;12345", "six digits"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500;1234567", "six digits"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500;12345a", "six digits"},
        {"INVITE_TO_PLAY_PRIVATE;Ann;500;", "six digits"},
        {"INVITE_TO_PLAY_PRIVATE;;500;123456", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InvitationReading reading = readInvitation(c.text);
        EXPECT_FALSE(reading.invitation);
        EXPECT_NE(reading.refusal.find(c.reason), std::string::npos) << reading.refusal;
    }
}

// Recognising an invitation is looser than reading one: looksLikeInvitation accepts a text with no
// fields at all, which readInvitation would refuse.
TEST(InvitationText, TheMarkerAnywhereMakesAnInvitationAndExtraFieldsAreLeftOver) {
    EXPECT_TRUE(looksLikeInvitation("hi INVITE_TO_PLAY_PRIVATE there"));
    EXPECT_FALSE(looksLikeInvitation("invite_to_play_private;Ann;500;123456")) << "the marker's case counts";
    // Split at ';' as sent: the marker's field may carry more text before it.
    const InvitationReading reading = readInvitation("x INVITE_TO_PLAY_PRIVATE;Bo;40000000;999999;later");
    // Five fields are read here and the last, "later", is dropped. Too many fields are accepted,
    // while fewer than four are refused.
    ASSERT_TRUE(reading.invitation) << reading.refusal;
    EXPECT_EQ(reading.invitation->fee, 40000000);
    EXPECT_EQ(reading.invitation->roomCode, "999999");
}

// The name is the one field that may hold a ';'. In "A;n;n;u-1;Guest123456" the last ';' sets off
// the target, the one before it the id, and "A;n;n" is left as the name.
TEST(FriendRequestText, NameIdAndTargetNickWithTheLastTwoFieldsFromTheEnd) {
    struct Case {
        const char* text;
        bool read;
        const char* name;
        const char* id;
        const char* target;
    };
    const Case cases[] = {
        {"Ann;u-1;Guest123456", true, "Ann", "u-1", "Guest123456"},
        {"A;n;n;u-1;Guest123456", true, "A;n;n", "u-1", "Guest123456"},
        {"Ann;u-1", false, "", "", ""},
        {";u-1;Guest123456", false, "", "", ""},
        {"Ann;;Guest123456", false, "", "", ""},
        {"Ann;u-1;", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto note = readFriendRequest(c.text);
        // Stops the test on a mismatch, so that below a row meant to be refused holds no note and
        // can be skipped.
        ASSERT_EQ(note.has_value(), c.read);
        if (!note) continue;
        EXPECT_EQ(note->askerName, c.name);
        EXPECT_EQ(note->askerId, c.id);
        EXPECT_EQ(note->targetNick, c.target);
        // Writing the parts again must give the very text that was read, including a name with ';'
        // in it.
        EXPECT_EQ(friendRequestText(*note), c.text);
    }
}

TEST(FriendStatuses, AKnownUserIsReplacedANewOneAppended) {
    FriendStatuses statuses;
    statuses.record("u-1", 0);
    statuses.record("u-2", 2);
    // The second status of u-1 changes its pair where it stands, so u-1 stays ahead of u-2 instead
    // of moving to the end.
    statuses.record("u-1", 2);
    // Pairs carry the status as text, while statusOf gives it back as a number.
    const std::vector<FriendStatuses::Pair> expected = {{"u-1", "2"}, {"u-2", "2"}};
    EXPECT_EQ(statuses.pairs(), expected);
    EXPECT_EQ(statuses.statusOf("u-1"), 2);
    EXPECT_EQ(statuses.statusOf("nobody"), wire::kStatusOffline);
}

TEST(FriendBook, FollowsTheListAdditionsRemovalsAndStatuses) {
    FriendBook book;
    // A book that has received no list is told apart from one whose list is in; known() turns true
    // with replace.
    EXPECT_FALSE(book.known());
    book.replace({{"u-1", "Ann", 0}, {"u-2", "Bo", 2}});
    EXPECT_TRUE(book.known());
    book.add({"u-3", "Cy", 2});
    // Adding a known id overwrites that friend's entry, so the count works out as 2 + 1 (Cy) + 0
    // (Annie) - 1 (Bo) = 2.
    book.add({"u-1", "Annie", 2});  // seen again under a newer nick
    book.remove("u-2");
    EXPECT_TRUE(book.setStatus("u-3", 0));
    // A status for a stranger is reported as false and adds no entry, which the size check below
    // would notice.
    EXPECT_FALSE(book.setStatus("u-9", 2)) << "not a friend";
    ASSERT_EQ(book.friends().size(), 2u);
    EXPECT_EQ(book.find("u-1")->nickName, "Annie");
    EXPECT_EQ(book.find("u-3")->status, 0);
    EXPECT_FALSE(book.isFriend("u-2"));
}

TEST(FriendsListText, LongNamesAreCutToTwelveCharactersAndThirteenStayWhole) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // Length counts characters, not bytes: by bytes, the 26-byte row would be cut although it has
    // 13 characters. From 14 on, the first 12 are kept and "..." follows.
    const Case cases[] = {
        {"", ""},
        {"Ann", "Ann"},
        {"abcdefghijkl", "abcdefghijkl"},                // 12
        {"abcdefghijklm", "abcdefghijklm"},              // 13
        {"abcdefghijklmn", "abcdefghijkl..."},           // 14
        {"abcdefghijklmnopqrst", "abcdefghijkl..."},     // 20
        {"ÄäÖöÜüßéèêëïî", "ÄäÖöÜüßéèêëïî"},               // 13 characters, 26 bytes
        {"ÄäÖöÜüßéèêëïîô", "ÄäÖöÜüßéèêëï..."},            // 14: no character is cut in two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortFriendName(c.name), c.shown);
    }
}

TEST(FriendsListText, TheFilterIgnoresCase) {
    struct Case {
        const char* name;
        const char* filter;
        bool matches;
    };
    // The filter may match anywhere in the name, and an empty one matches too. Case folds but
    // accents stay, so "muller" misses "MÜLLER". In "σσεας" the final ς has to equal the capital
    // Σ, although the usual small form of Σ is σ.
    const Case cases[] = {
        {"annabel", "ANN", true}, {"Annabel", "bel", true}, {"Annabel", "", true},
        {"Annabel", "bella", false}, {"Bo", "Bob", false},
        // Accented Latin, Greek and Cyrillic letters fold as well.
        {"ÉLODIE", "élo", true}, {"Łukasz", "łuk", true}, {"ŞEYMA", "şey", true}, {"ÿves", "ŸVES", true},
        {"Νίκος", "ΝΊΚ", true}, {"ΟΔΥΣΣΕΑΣ", "σσεας", true}, {"Ольга", "ОЛЬ", true}, {"ЁЖИК", "ёж", true},
        {"Ольга", "оля", false}, {"MÜLLER", "muller", false},
        // Scripts without a case match as written; a byte that is not UTF-8
        // matches only itself.
        {"அருண்", "அரு", true}, {"Bad\xffName", "\xffn", true}, {"Bad\xffName", "\xfen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.filter);
        EXPECT_EQ(friendNameMatches(c.name, c.filter), c.matches);
    }
}

}  // namespace
}  // namespace parvanta
