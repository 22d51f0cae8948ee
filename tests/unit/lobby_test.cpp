/*
 * Drives the lobby screen inside a headless app and compares what is on show with the shared
 * next-table state. The fixture's tests write the table's kind, ids and counts straight into that
 * state, open the lobby through its opener, then call the screen's methods by hand where a running
 * room would. The last test takes the other road: it joins a scripted room online and lets the
 * service's events fill the seats. In both, the state has to be set before the lobby opens or the
 * arrival is told, because the outcome depends on it.
 */
#include "app/match_start.h"
#include "app/menu_scene.h"
#include "ui/lobby_screen.h"
#include "ui/lobby_opener.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
namespace lobby = names::lobby;

// The accessors look the controller up by name at each call and dereference the result unchecked,
// so they work only while the menu scene is loaded.
class LobbyTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the accessors are not
    // reached when the menu never came up.
    void SetUp() override { ASSERT_TRUE(phone.reachMenu()); }
    LobbyOpener& opener() { return *phone.find(lobby::kController)->get<LobbyOpener>(); }
    LobbyScreen& screen() { return *opener().lobbyScreen; }
    bool shown(const std::string& name) { return phone.shown(name); }

    AppDevice phone;
};

TEST_F(LobbyTest, OpeningShowsWhatTheTableKindNeeds) {
    struct Case {
        MyGameType type;
        bool joinedByCode;
        bool againstComputer;
        int seats;
        const char* title;
        // Points at one of the title constants; the check below compares pointers, so a row with
        // its own literal could fail even with equal text.
        const char* waitingText;  // null: the room code area instead
    };
    const Case cases[] = {
        {MyGameType::TwoPlayer, false, false, 2, lobby::kTitleTwoPlayer, "Waiting for other players..."},
        {MyGameType::TwoPlayer, false, true, 2, lobby::kTitleTwoPlayer, "Computer is getting ready..."},
        {MyGameType::FourPlayer, false, false, 4, lobby::kTitleFourPlayer, "Waiting for other players..."},
        {MyGameType::Private, true, false, 4, lobby::kTitlePrivate, "Waiting for other players..."},
        {MyGameType::Private, false, false, 4, lobby::kTitlePrivate, nullptr},
    };
    // One phone serves all rows, so each row writes the fields it depends on and inherits the
    // lobby as the row before left it.
    NextTable& nextTable = phone.nextTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.joinedByCode ? " joined" : "") + (c.againstComputer ? " computer" : ""));
        nextTable.type = c.type;
        nextTable.joinedByCode = c.joinedByCode;
        nextTable.offLineActive = c.againstComputer;
        // No row expects 3 seats, so the check for 2 or 4 passes only if opening the lobby wrote
        // the count itself.
        nextTable.requiredPlayers = 3;
        opener().matchPlayer();

        EXPECT_EQ(nextTable.requiredPlayers, c.seats);
        EXPECT_TRUE(shown(lobby::kCanvas));
        for (const char* title : {lobby::kTitleTwoPlayer, lobby::kTitleFourPlayer, lobby::kTitlePrivate})
            EXPECT_EQ(shown(title), title == c.title) << title;
        // The null text doubles as the mark of the room's creator: he sees the code area and the
        // invite buttons, everybody else a waiting text.
        const bool creator = c.waitingText == nullptr;
        EXPECT_EQ(shown(lobby::kRoomIDObject), creator);
        if (creator) {
            EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, "Fetching...");
        } else {
            EXPECT_TRUE(shown(lobby::kClientObj));
            EXPECT_EQ(phone.find(lobby::kClientLoadingText)->text, c.waitingText);
        }
        EXPECT_FALSE(shown(lobby::kCancelButton));
        EXPECT_FALSE(phone.find(lobby::kStartButtonPrivate)->interactable);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown(lobby::inviteButton(i)), creator) << i;
            EXPECT_FALSE(shown(lobby::oppoAvatar(i))) << i;
        }
        // One bar per opponent's seat: two seats leave only bar 0, four seats show bars 0 to 2.
        EXPECT_TRUE(shown(lobby::oppoProgressBar(0)));
        EXPECT_EQ(shown(lobby::oppoProgressBar(1)), c.seats == 4);
        EXPECT_EQ(shown(lobby::oppoProgressBar(2)), c.seats == 4);

        // Opening hides the button and this call brings it back for private tables only. The last
        // row follows a private one that left it shown, so its check above also proves that
        // opening hides it again.
        screen().setCancelButton();
        EXPECT_EQ(shown(lobby::kCancelButton), c.type == MyGameType::Private);
    }
}

TEST_F(LobbyTest, ArrivalsAreCountedAlwaysAndShownOnlyForSeatedIds) {
    NextTable& nextTable = phone.nextTable();
    nextTable.type = MyGameType::FourPlayer;
    opener().matchPlayer();
    // The count includes the player himself, so it starts at 1 and the two arrivals take it to 2
    // and 3.
    nextTable.currentPlayersCount = 1;
    nextTable.opponentsIDs[1] = "Guest123456";
    nextTable.opponentsAvatars[1] = "avatar/basic/3";

    // Seat 0 has no matching id in the table state, so this arrival raises the count but shows no
    // avatar.
    screen().playerJoined(0, "Stranger");
    EXPECT_EQ(nextTable.currentPlayersCount, 2);
    EXPECT_FALSE(shown(lobby::oppoAvatar(0)));

    screen().playerJoined(1, "Guest123456");
    EXPECT_EQ(nextTable.currentPlayersCount, 3);
    EXPECT_TRUE(shown(lobby::oppoAvatar(1)));
    EXPECT_EQ(phone.find(lobby::oppoAvatarImage(1))->image, "avatar/basic/3");
    // Two arrivals but one sound: the one that could not be shown did not add a second.
    EXPECT_EQ(phone.engine().media().count(MediaKind::PlaySound, "playerJoin"), 1u);
    EXPECT_TRUE(shown(lobby::kClientObj)) << "the table is not full yet";
}

TEST_F(LobbyTest, PrivateCreatorSeesTheCodeAndTheStartButtonFollowsTheCount) {
    NextTable& nextTable = phone.nextTable();
    nextTable.type = MyGameType::Private;
    nextTable.joinedByCode = false;
    nextTable.privateRoomID = "305718";  // the last match's room
    opener().matchPlayer();
    EXPECT_EQ(nextTable.privateRoomID, "") << "no code until the new room exists";
    screen().updateRoomId("482913");
    EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, "482913");
    EXPECT_EQ(nextTable.privateRoomID, "482913");

    // The player and one opponent in seat 0; when that opponent leaves, the count falls from 2 to
    // 1 and his seat's id and name are emptied.
    nextTable.currentPlayersCount = 2;
    nextTable.opponentsIDs[0] = "Guest111111";
    nextTable.opponentsNames[0] = "Guest111111";
    // Switched on by hand, so that finding it off afterwards proves the departure did it.
    screen().startButtonPrivate->interactable = true;
    screen().playerDisconnected(0);
    EXPECT_EQ(nextTable.currentPlayersCount, 1);
    EXPECT_TRUE(nextTable.opponentsIDs[0].empty());
    EXPECT_TRUE(nextTable.opponentsNames[0].empty());
    EXPECT_TRUE(shown(lobby::inviteButton(0)));
    EXPECT_FALSE(screen().startButtonPrivate->interactable);

    ASSERT_TRUE(phone.find(lobby::kShareButton)->click());
    const auto& shares = phone.engine().media().events();
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.back().kind, MediaKind::Share);
    EXPECT_EQ(shares.back().target, "Select App To Share With");
    const std::string& text = shares.back().subject;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with this passage, including the code set above.
    EXPECT_EQ(text.rfind("Hey friend! Come join my game in Parvanta! My Friend Circle Code is:\n482913\n\n"
                         "Download Parvanta from\nAndroid: ",
                         0),
              0u)
        << text;
    // The store addresses between these passages are not compared, so they can change without
    // breaking the test.
    EXPECT_NE(text.find("\n\nIOS: "), std::string::npos);
    EXPECT_NE(text.find("\n\nStart game and go to Private Room mode"), std::string::npos);
}

// A member the service tells of again while he is seated (a repeated or late
// arrival), or one more than the table has seats for, is logged and changes
// nothing: seated twice, he would play two seats on this device alone.
TEST(LobbySeats, AnArrivalAlreadySeatedOrBeyondTheSeatsChangesNothing) {
    // An online phone of its own instead of the fixture's, because the seats must be filled by the
    // service's events and not by hand.
    appdev::OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    using appdev::ScriptedRealtimeClient;
    RoomState room;
    room.name = "482913";
    room.maxPlayers = 4;
    // The room belongs to a remote member, so the phone enters as a guest.
    room.masterActor = 1;
    room.players = {ScriptedRealtimeClient::remotePlayer(1, "Guest111111"),
                    ScriptedRealtimeClient::remotePlayer(2, "Guest222222")};
    // The service has to know the room before the phone tries to join it by name.
    phone.service->serviceRooms[room.name] = room;
    ASSERT_TRUE(joinPrivateTable(room.name));
    phone.frame();
    NextTable& nextTable = phone.nextTable();
    // The two members already there take seats 0 and 1 and the third stays empty; with the player
    // himself the count is 3.
    ASSERT_EQ(nextTable.opponentsIDs, (std::vector<std::string>{"Guest111111", "Guest222222", ""}));
    ASSERT_EQ(nextTable.currentPlayersCount, 3);

    // Tells again of the member in seat 1. Taken as new, he would fill the empty seat and raise
    // the count to 4.
    phone.service->repeatsArrival(room.players[1]);
    phone.frame();
    EXPECT_EQ(nextTable.opponentsIDs, (std::vector<std::string>{"Guest111111", "Guest222222", ""}));
    EXPECT_EQ(nextTable.currentPlayersCount, 3);
    EXPECT_TRUE(phone.device.log().contains("Guest222222) arrives again while seated"));

    // A genuine newcomer takes the last seat, which sets up the full table for the next step.
    phone.service->playerEnters(ScriptedRealtimeClient::remotePlayer(3, "Guest333333"));
    phone.frame();
    ASSERT_EQ(nextTable.opponentsIDs, (std::vector<std::string>{"Guest111111", "Guest222222", "Guest333333"}));
    // This id was never seated, so it is the lack of a free seat that turns it away: three
    // opponents and the player already make 4.
    phone.service->repeatsArrival(ScriptedRealtimeClient::remotePlayer(4, "Guest444444"));
    phone.frame();
    EXPECT_EQ(nextTable.opponentsIDs, (std::vector<std::string>{"Guest111111", "Guest222222", "Guest333333"}));
    EXPECT_EQ(nextTable.currentPlayersCount, 4);
    EXPECT_TRUE(phone.device.log().contains("arrives at a table with no free seat"));
}

}  // namespace
}  // namespace parvanta
