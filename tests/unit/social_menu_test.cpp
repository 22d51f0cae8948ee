// The social features on a scripted online service: presence on every
// welcome of the connection, the friends window, challenges and the
// invitation dialog in the menu, and friend requests in a private match.
#include <gtest/gtest.h>

#include <regex>

#include "app/match_start.h"
#include "app/menu_scene.h"
#include "online/social_invitation.h"
#include "player/static_strings.h"
#include "ui/friends_window.h"
#include "ui/init_menu_script.h"
#include "ui/invitation_dialog.h"
#include "unit/scripted_realtime.h"
#include "wire/match_codes.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
using appdev::ScriptedRealtimeClient;
namespace friends = names::friends;
namespace lobby = names::lobby;

// Ann starts offline and Bo online, so a list of the two shows both states and a status event for
// Ann has something to change.
const wire::Friend kAnn{"user-Ann", "Ann", wire::kStatusOffline};
const wire::Friend kBo{"user-Bo", "Bo", wire::kStatusOnline};

// Starts each test in the menu, with a scripted service in the server's place. A test plays the
// server's part through hear() and reads what the client sent from sentSocial() and requests.
// Frames are stepped by hand, so a test has to run one before it looks at the result of an event
// or a click.
class SocialMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(phone.reachMenu());
        phone.frame();
    }
    void hear(wire::SocialEventMessage event) {
        phone.service->socialEvent(std::move(event));
        phone.frame();
    }
    bool tap(const std::string& name) {
        // An element that cannot be found counts as a tap not taken, so the test fails on the
        // result instead of following a null pointer. The frame runs either way.
        Element* element = phone.find(name);
        const bool taken = element && element->click();
        phone.frame();
        return taken;
    }
    void setCoins(int coins) {
        StringDictionary update;
        update.set(MyPlayerData::CoinsKey, std::to_string(coins));
        phone.localPlayer().record.updateUserData(update);
    }
    // The window asks for the list when it opens, but the test plays the server's answer, so the
    // friends are handed in only after it is shown. A failed ASSERT here ends the helper, not the
    // test.
    void openFriends(std::vector<wire::Friend> list) {
        ASSERT_TRUE(tap(names::menu::kFriendsButton));
        ASSERT_TRUE(phone.shown(friends::kWindow));
        hear(wire::FriendList{std::move(list)});
    }
    // The rows of the friends list, as "name status".
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        // The first two parts of a row are its name and its status. at() throws if a row has fewer
        // parts, so a changed layout fails loudly.
        for (const auto& row : phone.find(friends::kList)->children()) {
            const auto& parts = row->children();
            shown.push_back(parts.at(0)->text + " " + parts.at(1)->text);
        }
        return shown;
    }
    // Parts are found by position: 1 is the status mark, 2 the challenge button and 3 the remove
    // button. The list owns the element, so fetch it again after anything that may rebuild the
    // rows.
    Element* rowButton(std::size_t row, std::size_t part) {
        return phone.find(friends::kList)->children().at(row)->children().at(part).get();
    }
    // A private room of the service, held by the friend `host`.
    void friendsRoom(const std::string& code, int fee, const std::string& host) {
        // The room is put straight into the service, so it leaves no entry in requests and a test
        // can read those as this player's own doing. The host is actor 1 and also the master.
        RoomState room;
        room.name = code;
        room.maxPlayers = 4;
        room.isVisible = false;
        room.masterActor = 1;
        room.properties = {{"pc", std::int32_t{fee}}};
        room.players.push_back(ScriptedRealtimeClient::remotePlayer(1, host));
        phone.service->serviceRooms[code] = room;
    }
    void invite(const std::string& from, const std::string& text) { hear(wire::PrivateMessage{from, text}); }
    bool logged(const char* fragment) { return phone.device.log().contains(fragment); }

    OnlineAppDevice phone;
};

TEST_F(SocialMenuTest, EveryWelcomeSubscribesAndTheSubscriptionShowsThisPlayerOnline) {
    // Reads the sent messages anew on every call, so the wait further down sees the number grow.
    const auto subscribes = [&] { return phone.service->sentSocial<wire::Subscribe>(); };
    ASSERT_EQ(subscribes().size(), 1u);
    EXPECT_EQ(subscribes()[0].channel, wire::kInvitationsChannel);
    EXPECT_TRUE(phone.service->sentSocial<wire::SetStatus>().empty()) << "online only once subscribed";
    hear(wire::Subscribed{std::string(wire::kInvitationsChannel)});
    ASSERT_EQ(phone.service->sentSocial<wire::SetStatus>().size(), 1u);
    EXPECT_EQ(phone.service->sentSocial<wire::SetStatus>()[0].status, wire::kStatusOnline);

    // Presence rides the room connection: a dropped one is made again with
    // the session's waits, and its welcome subscribes again.
    phone.service->drops();
    // The new connection is not made at once, so frames run until the second subscription is sent
    // or the limit is reached.
    ASSERT_TRUE(phone.runUntil([&] { return subscribes().size() == 2; }, 30));
    EXPECT_EQ(phone.service->connectAttempts, 2);
}

TEST_F(SocialMenuTest, StatusesArePairsPerUserAndTheListFollowsThemLive) {
    openFriends({kAnn, kBo});
    EXPECT_EQ(phone.service->sentSocial<wire::ListFriends>().size(), 1u) << "the window asks on opening";
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Offline", "Bo Online"}));
    // Ann is offline already, so the first event changes nothing, and the second replaces her
    // status instead of adding a second pair. Cy is not a friend: the status is remembered, but
    // the list gets no row for it.
    hear(wire::FriendStatus{"user-Ann", wire::kStatusOffline});
    hear(wire::FriendStatus{"user-Ann", wire::kStatusOnline});
    hear(wire::FriendStatus{"user-Cy", wire::kStatusOnline});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Online", "Bo Online"}));
    EXPECT_EQ(rowButton(0, 1)->name(), "FriendOnline0") << "the green mark";
    // Statuses are kept as text here, with "2" for online. Bo's pair comes from the friend list,
    // the other two from the status events.
    const std::vector<FriendStatuses::Pair> pairs = {{"user-Ann", "2"}, {"user-Bo", "2"}, {"user-Cy", "2"}};
    EXPECT_EQ(phone.connection().social().friendsStatuses().pairs(), pairs);
}

TEST_F(SocialMenuTest, TheListShortensFiltersAndSaysWhatIsMissing) {
    openFriends({});
    EXPECT_EQ(phone.find(friends::kStatus)->text, FriendsWindow::kNoFriendsText);
    // The second name has 20 letters and is cut to its first 12 followed by three dots. The tags
    // in the third name are shown as typed and not taken as formatting.
    hear(wire::FriendList{{kAnn, {"user-long", "abcdefghijklmnopqrst", 2}, {"user-b", "<b>Bold</b>", 0}}});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Offline", "abcdefghijkl... Online", "<b>Bold</b> Offline"}));
    // The filter ignores case, so "ANN" finds Ann. "zz" fits nobody, and the status line then
    // repeats what was typed.
    ASSERT_TRUE(phone.find(friends::kFilter)->edit("ANN"));
    phone.frame();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Offline"}));
    ASSERT_TRUE(phone.find(friends::kFilter)->edit("zz"));
    phone.frame();
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(phone.find(friends::kStatus)->text.find("zz"), std::string::npos);
}

TEST_F(SocialMenuTest, TheBackKeyClosesTheList) {
    openFriends({kAnn});
    // The key goes to the menu's handler, which has to close the open list and stop there. Going
    // on to its usual answer would open the quit dialog as well.
    MenuLink::current().menu->handleBackKey();
    phone.frame();
    EXPECT_FALSE(phone.shown(friends::kWindow));
    EXPECT_FALSE(phone.shown(names::menu::kWindowAppQuit)) << "one key, one window";
}

TEST_F(SocialMenuTest, WithoutTheServerTheListSaysItNeedsIt) {
    // The service is marked down before the connection drops, so that an attempt to reconnect
    // cannot succeed and bring the list back.
    phone.service->down = true;
    phone.service->drops();
    phone.frame();
    ASSERT_TRUE(tap(names::menu::kFriendsButton));
    EXPECT_EQ(phone.find(friends::kStatus)->text, FriendsWindow::kNeedsServerText);
    EXPECT_TRUE(phone.service->sentSocial<wire::ListFriends>().empty());
}

TEST_F(SocialMenuTest, RemovingAsksFirstAndTheServersAnswerTakesTheRowAway) {
    openFriends({kAnn, kBo});
    // This click only opens the question. The request goes out on the confirm button, and the row
    // stays until the server reports the removal.
    ASSERT_TRUE(rowButton(1, 3)->click());
    phone.frame();
    ASSERT_TRUE(phone.shown(friends::kConfirmDialog));
    EXPECT_EQ(phone.find(friends::kConfirmText)->text, "Remove Bo from your friends?");
    EXPECT_TRUE(phone.service->sentSocial<wire::RemoveFriend>().empty());
    ASSERT_TRUE(tap(friends::kConfirmButton));
    ASSERT_EQ(phone.service->sentSocial<wire::RemoveFriend>().size(), 1u);
    EXPECT_EQ(phone.service->sentSocial<wire::RemoveFriend>()[0].userId, "user-Bo");
    hear(wire::FriendRemoved{"user-Bo"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann Offline"}));
    // A single added friend is merged into the list on show, so there are two rows again without a
    // new list from the server.
    hear(wire::FriendAdded{kBo});
    EXPECT_EQ(phone.find(friends::kNotice)->text, "Bo is now your friend");
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SocialMenuTest, AChallengeMakesAPrivateRoomAndInvitesIntoItsCode) {
    setCoins(100000);
    openFriends({kAnn});
    ASSERT_TRUE(rowButton(0, 2)->click());
    phone.frame();
    phone.frame();
    ASSERT_FALSE(phone.service->requests.empty());
    // The name of the room is also the code that friends enter, so the created name must be six
    // digits and must appear unchanged in the invitation.
    const std::string code = phone.service->requests.back().name;
    EXPECT_EQ(phone.service->requests.back().op, "create");
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
    phone.run(1);
    EXPECT_FALSE(phone.shown(friends::kWindow));
    const auto sent = phone.service->sentSocial<wire::SendPrivateMessage>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toUserId, "user-Ann");
    // The fee is the first of the table bids. The expected text comes from the same function the
    // game uses, so this checks the name, fee and code that go in, not the wording.
    EXPECT_EQ(sent[0].text, invitationText(phone.localPlayer().shownName, StaticStrings::bidValues[0], code));

    // The lobby's invite buttons open the list, and a challenge from there
    // invites into the room already made.
    ASSERT_TRUE(phone.shown(lobby::inviteButton(0)));
    ASSERT_TRUE(tap(lobby::inviteButton(0)));
    ASSERT_TRUE(phone.shown(friends::kWindow));
    hear(wire::FriendList{{kAnn, kBo}});
    ASSERT_TRUE(rowButton(1, 2)->click());
    phone.frame();
    const auto again = phone.service->sentSocial<wire::SendPrivateMessage>();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].toUserId, "user-Bo");
    // Read back with the parser that receivers use, and compared with the code of the first room.
    EXPECT_EQ(readInvitation(again[1].text).invitation->roomCode, code);
    EXPECT_EQ(phone.service->requests.back().name, code) << "no second room";
}

TEST_F(SocialMenuTest, ReceivedInvitationsAreShownOnlyWhenSoundAndWanted) {
    struct Case {
        const char* what;
        std::string from;
        std::string text;
        int preference;
        bool shown;
        const char* log;
    };
    const std::string self = phone.connection().guest.playerId;
    // Each unsound message breaks one rule: a field is missing, 501 is the fee of no table, or the
    // code has a letter in it. The preference works as an off switch, with 0 letting invitations
    // through and 1 stopping even a sound one.
    const Case cases[] = {
        {"an invitation", "user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456", 0, true, "Invitation from user-Ann"},
        {"from oneself", self, "INVITE_TO_PLAY_PRIVATE;Me;500;123456", 0, false, ""},
        {"a plain message", "user-Ann", "hello", 0, false, ""},
        {"three fields", "user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500", 0, false, "3 fields"},
        {"a fee of no table", "user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;501;123456", 0, false, "fees"},
        {"a bad code", "user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;12a456", 0, false, "six digits"},
        {"switched off", "user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456", 1, false, "Invitations OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a line from an earlier one cannot satisfy the check.
        phone.device.log().clear();
        phone.device.prefs().setInt(std::string(PreferenceKeys::EnablePrivateRoomRequestes), c.preference);
        invite(c.from, c.text);
        EXPECT_EQ(phone.shown(friends::kInvitationDialog), c.shown);
        if (*c.log) {
            EXPECT_TRUE(logged(c.log));
        }
        if (c.shown) {
            EXPECT_EQ(phone.find(friends::kInvitationText)->text, "Ann invite you to private room.");
            EXPECT_EQ(phone.find(friends::kInvitationFee)->text, "Entry fee: 500");
            // Closes the dialog, because the cases that follow expect it not to be shown.
            ASSERT_TRUE(tap(friends::kInvitationReject));
        }
    }
    EXPECT_TRUE(phone.service->requests.empty()) << "declining joins nothing";
}

TEST_F(SocialMenuTest, AcceptingJoinsByCodeAndWithoutCoinsShowsTheNoCoinsDialog) {
    friendsRoom("123456", 500, "Ann");

    // 400 coins are 100 short of the fee of 500. The coins are checked before joining, so the
    // dialog appears and no request reaches the service; with 5000 the same invitation goes
    // through.
    setCoins(400);
    invite("user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456");
    ASSERT_TRUE(tap(friends::kInvitationAccept));
    EXPECT_TRUE(phone.shown(names::dialogs::kNoCoins));
    EXPECT_TRUE(phone.service->requests.empty());
    ASSERT_TRUE(tap(names::dialogs::kNoCoinsOkButton));

    setCoins(5000);
    invite("user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456");
    ASSERT_TRUE(tap(friends::kInvitationAccept));
    phone.frame();
    ASSERT_FALSE(phone.service->requests.empty());
    EXPECT_EQ(phone.service->requests.back().op, "join");
    EXPECT_EQ(phone.service->requests.back().name, "123456");
    EXPECT_TRUE(phone.service->inRoom());
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
    EXPECT_EQ(phone.nextTable().type, MyGameType::Private);
    EXPECT_TRUE(phone.nextTable().joinedByCode);
    EXPECT_EQ(phone.nextTable().payoutCoins, 500);
}

TEST_F(SocialMenuTest, AcceptingWhileInARoomLeavesItAndJoinsBackAtTheMaster) {
    friendsRoom("654321", 1000, "Bo");
    setCoins(100000);
    openFriends({kAnn});
    ASSERT_TRUE(rowButton(0, 2)->click());  // a room of one's own, waiting in the lobby
    phone.frame();
    phone.frame();
    ASSERT_TRUE(phone.service->inRoom());
    // Kept as a copy, since the player's current room is a different one by the time the name is
    // compared.
    const std::string ownRoom = phone.service->currentRoom()->name;

    invite("user-Bo", "INVITE_TO_PLAY_PRIVATE;Bo;1000;654321");
    ASSERT_TRUE(tap(friends::kInvitationAccept));
    phone.frame();
    phone.frame();
    const auto& requests = phone.service->requests;
    // The three are the creation of the player's own room, leaving it and joining Bo's. The last
    // two are checked from the end of the list, which fixes their order, and the minimum keeps the
    // index from going below zero.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[requests.size() - 2].op, "leave");
    EXPECT_EQ(requests[requests.size() - 2].name, ownRoom);
    EXPECT_EQ(requests.back().op, "join");
    EXPECT_EQ(requests.back().name, "654321");
    ASSERT_TRUE(phone.service->inRoom());
    EXPECT_EQ(phone.service->currentRoom()->name, "654321");
    // The fee now comes from Bo's table and no longer from the room the player made.
    EXPECT_EQ(phone.nextTable().payoutCoins, 1000);
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
}

// A private match of this player and Guest222222 (actor 2, user-Guest222222).
class SocialMatchTest : public SocialMenuTest {
protected:
    void SetUp() override {
        SocialMenuTest::SetUp();
        setCoins(100000);
        ASSERT_TRUE(createPrivateTable(MyGameMode::Classic, 300));
        phone.frame();
        phone.service->playerEnters(ScriptedRealtimeClient::remotePlayer(2, "Guest222222"));
        phone.frame();
        ASSERT_TRUE(startPrivateMatchNow());
        // The scene does not change within the call that starts the match, so frames run until it
        // is current. The tests look up its elements right after this.
        ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 5));
        phone.frame();
    }
    // Taps the avatar of the seat whose player is `id`.
    void openSeatInfo(const std::string& id) {
        // The seat of a player is not assumed: each visible avatar is tapped until the info shows
        // the wanted name. The player's own seat is called "You". If no name fits, this returns
        // quietly with the last tapped seat open.
        for (int slot = 0; slot < 4; ++slot) {
            Element* avatar = phone.find("PlayerButton" + std::to_string(slot));
            if (!avatar || !avatar->activeInHierarchy()) continue;
            avatar->click();
            phone.frame();
            if (phone.find("PlayerInfoName")->text == id) return;
        }
    }
    void request(const std::string& text) {
        // The event comes from actor 2, the Guest222222 who entered in SetUp, whatever the text
        // claims about its sender.
        phone.service->receive(code(RoomEventCode::AddFriend), text, 2);
        phone.frame();
    }
};

TEST_F(SocialMatchTest, AnotherPersonsSeatOffersFriendshipAndTheTapAsksTwice) {
    // One button serves every seat, so the pointer stays good for the whole test while its
    // visibility follows the seat opened last.
    Element* add = phone.find(friends::kAddFriendButton);
    ASSERT_NE(add, nullptr);
    openSeatInfo("Guest222222");
    ASSERT_TRUE(add->activeInHierarchy());
    ASSERT_TRUE(add->click());
    phone.frame();
    // A tap sends the request by two routes: to the server with the user id, and to the room as an
    // event with the player's name in it.
    const auto asked = phone.service->sentSocial<wire::RequestFriend>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].toUserId, "user-Guest222222");
    ASSERT_TRUE(phone.service->raisedCode(code(RoomEventCode::AddFriend)));
    const auto& raised = phone.service->raised.back();
    // The payload is the sender's shown name, the sender's user id and the name of the player
    // asked, with semicolons between them.
    EXPECT_EQ(std::get<std::string>(raised.payload), phone.localPlayer().shownName + ";" +
                                                         phone.connection().guest.playerId + ";Guest222222");
    EXPECT_FALSE(add->interactable) << "asked once";

    // Not for one's own seat, nor for a friend.
    openSeatInfo("You");
    EXPECT_FALSE(add->activeInHierarchy());
    // Being friends takes the button away from that seat, and the news is shown in the match too,
    // not only in the friends window.
    hear(wire::FriendAdded{{"user-Guest222222", "Guest222222", 2}});
    openSeatInfo("Guest222222");
    EXPECT_FALSE(add->activeInHierarchy());
    EXPECT_EQ(phone.find(friends::kNewFriendNotice)->text, "Guest222222 is now your friend");
}

TEST_F(SocialMatchTest, ARequestForThisPlayerIsShownAndAnswered) {
    const std::string me = phone.connection().matchNickName();
    struct Case {
        const char* what;
        std::string text;
        int preference;
        bool shown;
    };
    // The events all come from user-Guest222222, so the one that names user-Someone as its sender
    // is turned down. The request that should be shown comes last: the others expect no dialog,
    // and the steps after the loop need it open.
    const Case cases[] = {
        {"for another player", "Gus;user-Guest222222;Guest999999", 0, false},
        {"malformed", "Gus", 0, false},
        {"in another's name", "Gus;user-Someone;" + me, 0, false},
        {"switched off", "Gus;user-Guest222222;" + me, 1, false},
        {"for this player", "Gus;user-Guest222222;" + me, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        phone.device.prefs().setInt(std::string(PreferenceKeys::EnableFriendsRequestes), c.preference);
        request(c.text);
        EXPECT_EQ(phone.shown(friends::kRequestDialog), c.shown);
    }
    EXPECT_EQ(phone.find(friends::kRequestText)->text, "Gus want to add you to Friends");
    // The answer names the sender by user id and not by the shown name "Gus", and giving it closes
    // the dialog.
    ASSERT_TRUE(tap(friends::kRequestAccept));
    const auto answers = phone.service->sentSocial<wire::AnswerFriendRequest>();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].fromUserId, "user-Guest222222");
    EXPECT_TRUE(answers[0].accept);
    EXPECT_FALSE(phone.shown(friends::kRequestDialog));
}

TEST_F(SocialMatchTest, InvitationsDuringAMatchAreNotShown) {
    // The same text opens the dialog in the menu. Here it leaves only a log line, and the table
    // keeps the 300 set in SetUp instead of taking over the 500 offered.
    invite("user-Ann", "INVITE_TO_PLAY_PRIVATE;Ann;500;123456");
    EXPECT_TRUE(logged("during a match"));
    EXPECT_EQ(phone.nextTable().payoutCoins, 300) << "the match's fee stays";
}

}  // namespace
}  // namespace parvanta
