// Friends, presence and invitations between whole game devices through the
// real parvanta-server and its social database: the native network client,
// the menu's windows and the match's friend request, on one shared clock
// (tools/sim/online_devices.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/match_start.h"
#include "app/menu_scene.h"
#include "match/match_controller.h"
#include "net/device_network.h"
#include "network/support/server_process.h"
#include "online/next_table.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "online_devices.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

using sim::OnlineMember;
namespace friends = names::friends;

constexpr double kSpeed = 200;
// The limit for two devices to start and log in, longer than the limits of 10 to 60 used for the
// single steps below.
constexpr double kLogin = 120;

// The server's database folder of one test, removed after the server stopped.
struct DataFolder {
    DataFolder() {
        // A writable array and not a pointer to a literal, because mkdtemp() replaces the X's in
        // place with the name it made.
        char pattern[] = "/tmp/parvanta-device-social-XXXXXX";
        // Throwing from the constructor means the destructor does not run, so nothing is removed
        // when no folder was made.
        if (!mkdtemp(pattern)) throw std::runtime_error("no folder for the social database");
        path = pattern;
    }
    ~DataFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

class DeviceSocial : public ::testing::Test {
protected:
    OnlineMember& addDevice(const std::string& name) {
        // The seed follows from the number of devices already added: the first gets 9100 and the
        // second 9101, so the two differ from each other but repeat from run to run.
        const std::uint64_t seed = 9100 + devices_.size();
        return devices_.add(seed, [this](Device& device) { installNetworkClient(device, network_, server_.url()); },
                            name);
    }
    template <class Call>
    auto on(OnlineMember& member, Call call) {
        // Game code such as NextTable::current() works on the current device, so a call on behalf
        // of a member has to run inside that member's scope. The result is returned by value and
        // stays usable after the scope ends.
        Device::Scope scope(member.device());
        return call();
    }
    OnlineSession& session(OnlineMember& member) { return *member.device().state<OnlineLinks>().session; }
    std::string userId(OnlineMember& member) { return session(member).guest.playerId; }
    // False for an element that does not exist as well as for one hidden by itself or by an
    // inactive parent.
    bool shown(OnlineMember& member, const char* name) {
        Element* element = member.sim().engine().find(name);
        return element && element->activeInHierarchy();
    }
    // False when the element is missing or when its click() reports false, so a test can assert
    // that the tap took effect.
    bool tap(OnlineMember& member, const std::string& name) {
        return on(member, [&] {
            Element* element = member.sim().engine().find(name);
            return element && element->click();
        });
    }
    // Reads the member's own list only. Each side learns of a friendship separately, so the tests
    // ask in both directions.
    bool isFriendOf(OnlineMember& member, OnlineMember& other) {
        return session(member).social().friends().isFriend(userId(other));
    }

    void loginBoth(OnlineMember& a, OnlineMember& b) {
        ASSERT_TRUE(devices_.runUntil(
            [&] {
                // Reaching the menu is not enough: both social subscriptions must stand before one
                // player starts sending requests to the other.
                return a.inMenu() && b.inMenu() && session(a).social().subscribed() && session(b).social().subscribed();
            },
            kLogin))
            << "both devices reach the menu and subscribe";
    }
    // Friends without a match: one asks, the other accepts, both hear it.
    void befriend(OnlineMember& a, OnlineMember& b) {
        ASSERT_TRUE(on(a, [&] { return session(a).social().requestFriend(userId(b)); }));
        // Gives the request time to reach the other device, which can then answer it; the true
        // below accepts.
        devices_.runFor(2);
        ASSERT_TRUE(on(b, [&] { return session(b).social().answerFriendRequest(userId(a), true); }));
        ASSERT_TRUE(devices_.runUntil([&] { return isFriendOf(a, b) && isFriendOf(b, a); }, 30));
    }
    // `a` opens the friends list and challenges its first friend.
    void challengeFirstFriend(OnlineMember& a) {
        // The challenge opens a table for the challenger, so the coins are topped up before it is
        // made.
        on(a, [&] { a.sim().ensureCoins(5000); });
        ASSERT_TRUE(tap(a, names::menu::kFriendsButton));
        // The list element is there as soon as the window opens, but its rows come with the
        // server's answer, hence the wait for the first child.
        Element* list = a.sim().engine().find(friends::kList);
        ASSERT_TRUE(devices_.runUntil([&] { return !list->children().empty(); }, 30)) << "the list came";
        // The third child of a row is its challenge button, so this line depends on the order in
        // which a friend's row is built.
        ASSERT_TRUE(on(a, [&] { return list->children().front()->children().at(2)->click(); }));
    }

    // In this order, so that the devices go first, then the network thread,
    // then the server, then its database.
    DataFolder folder_;
    // The folder must exist by now, since its path is passed on the server's command line.
    testing::ServerProcess server_{{"--data-dir", folder_.path.string()}};
    NetworkThread network_;
    sim::OnlineDevices devices_{kSpeed};
};

TEST_F(DeviceSocial, PlayersOfAMatchBecomeFriendsThroughTheSeatsRequestAndSeeEachOtherOnline) {
    OnlineMember& ann = addDevice("ann");
    OnlineMember& bo = addDevice("bo");
    loginBoth(ann, bo);
    ASSERT_TRUE(on(ann, [] { return createPrivateTable(MyGameMode::Quick, 500); }));
    std::string code;
    ASSERT_TRUE(devices_.runUntil(
        [&] {
            // The code is read again on every pass, because it stays empty until the table has
            // one. Ann must also be inside the room before Bo tries to join with it.
            code = on(ann, [] { return NextTable::current().privateRoomID; });
            return !code.empty() && ann.client()->inRoom();
        },
        30));
    // Matches the 500 for which Ann's table was created.
    on(bo, [&] { bo.sim().ensureCoins(500); });
    ASSERT_TRUE(on(bo, [&] { return joinPrivateTable(code); }));
    ASSERT_TRUE(devices_.runUntil([&] { return ann.client()->currentRoom()->playerCount() == 2; }, 30));
    // Called again on each pass until it returns true, so a refusal right after Bo's arrival only
    // delays the start.
    ASSERT_TRUE(devices_.runUntil([&] { return on(ann, [] { return startPrivateMatchNow(); }); }, 10));
    ASSERT_TRUE(devices_.runUntil([&] { return ann.inScene(names::kGameScene) && bo.inScene(names::kGameScene); }, 60));
    devices_.runFor(3);

    // Ann opens Bo's seat and asks; Bo's match shows the request.
    const std::string boNick = on(bo, [&] { return session(bo).matchNickName(); });
    // A seat is looked up by the nickname used in the match and not by the user id, which is why
    // Bo's is fetched from his own session first.
    on(ann, [&] { ann.sim().engine().find(names::kMatchController)->get<MatchController>()->avatarClicked(boNick); });
    ASSERT_TRUE(shown(ann, friends::kAddFriendButton));
    ASSERT_TRUE(tap(ann, friends::kAddFriendButton));
    ASSERT_TRUE(devices_.runUntil([&] { return shown(bo, friends::kRequestDialog); }, 30));
    ASSERT_TRUE(tap(bo, friends::kRequestAccept));
    ASSERT_TRUE(devices_.runUntil([&] { return isFriendOf(ann, bo) && isFriendOf(bo, ann); }, 30));
    // Online status comes separately from the friendship itself, so it gets a wait of its own, in
    // both directions.
    EXPECT_TRUE(devices_.runUntil(
        [&] {
            return session(ann).social().friendsStatuses().statusOf(userId(bo)) == wire::kStatusOnline &&
                   session(bo).social().friendsStatuses().statusOf(userId(ann)) == wire::kStatusOnline;
        },
        30))
        << "each sees the other online";
    // The same click brought up the button before, so its absence now comes from the friendship.
    on(ann, [&] { ann.sim().engine().find(names::kMatchController)->get<MatchController>()->avatarClicked(boNick); });
    EXPECT_FALSE(shown(ann, friends::kAddFriendButton)) << "a friend is not asked again";
}

TEST_F(DeviceSocial, AnInvitationFromTheFriendsListTakesAPlayerOutOfHisRoomIntoTheFriendsRoom) {
    OnlineMember& ann = addDevice("ann");
    OnlineMember& bo = addDevice("bo");
    loginBoth(ann, bo);
    befriend(ann, bo);
    // Bo waits in a room of his own.
    ASSERT_TRUE(on(bo, [&] {
        bo.sim().ensureCoins(5000);
        return createPrivateTable(MyGameMode::Quick, 300);
    }));
    ASSERT_TRUE(devices_.runUntil([&] { return bo.client()->inRoom(); }, 30));
    // A copy, because Bo's current room changes once he accepts.
    const std::string bosRoom = bo.client()->currentRoom()->name;

    challengeFirstFriend(ann);
    ASSERT_TRUE(devices_.runUntil([&] { return shown(bo, friends::kInvitationDialog); }, 30));
    ASSERT_TRUE(ann.client()->inRoom());
    const std::string annsRoom = ann.client()->currentRoom()->name;
    // If the names were equal, the wait below would succeed without Bo having moved at all.
    EXPECT_NE(annsRoom, bosRoom);
    ASSERT_TRUE(tap(bo, friends::kInvitationAccept));
    // Bo may be in no room for a moment between leaving his own and entering Ann's, so inRoom() is
    // tested before the room is read.
    ASSERT_TRUE(devices_.runUntil(
        [&] { return bo.client()->inRoom() && bo.client()->currentRoom()->name == annsRoom; }, 30));
    EXPECT_TRUE(devices_.runUntil([&] { return ann.client()->currentRoom()->playerCount() == 2; }, 30));
    EXPECT_TRUE(shown(bo, names::lobby::kCanvas));
}

TEST_F(DeviceSocial, InvitationsSwitchedOffAreNotShown) {
    OnlineMember& ann = addDevice("ann");
    OnlineMember& bo = addDevice("bo");
    loginBoth(ann, bo);
    befriend(ann, bo);
    // Despite the key's name, the value 1 switches invitations off, as the log line awaited below
    // confirms.
    on(bo, [&] { bo.device().prefs().setInt(std::string(PreferenceKeys::EnablePrivateRoomRequestes), 1); });
    challengeFirstFriend(ann);
    // This line shows that the invitation did reach Bo's device. Without it, a missing dialog
    // could just mean that nothing had arrived yet.
    ASSERT_TRUE(devices_.runUntil([&] { return bo.device().log().contains("Invitations OFF"); }, 30));
    EXPECT_FALSE(shown(bo, friends::kInvitationDialog));
    EXPECT_FALSE(bo.client()->inRoom());
}

}  // namespace
}  // namespace parvanta
