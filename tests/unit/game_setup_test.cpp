// The game setup screen in the menu of a device without network (the room of
// a start exists on the device only).
#include "app/menu_scene.h"
#include "ui/game_setup_controller.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
namespace setup = names::setup;
namespace lobby = names::lobby;

// Drives the setup screen through the elements of a whole phone brought to the menu. A test calls
// show to put the table type in place before the screen is activated, since what the screen
// displays on activation depends on that type, then clicks or calls the controller, and reads the
// outcome from the shared NextTable, from the elements or from the realtime room.
class GameSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can use
        // screenElement and screen without checking them again.
        ASSERT_TRUE(phone.reachMenu());
        screenElement = phone.find(setup::kScreen);
        ASSERT_NE(screenElement, nullptr);
        screen = screenElement->get<GameSetupController>();
    }
    void show(MyGameType type) {
        phone.nextTable().type = type;
        screenElement->setActive(true);
    }
    void hide() { screenElement->setActive(false); }
    Element& toggle(int i) { return *phone.find(setup::modeToggle(i)); }
    // Record values are strings, so the balance goes in as decimal text, 299 as "299".
    void setCoins(int coins) {
        StringDictionary update;
        update.set(MyPlayerData::CoinsKey, std::to_string(coins));
        phone.localPlayer().record.updateUserData(update);
    }
    bool noCoinsShown() { return phone.shown(names::dialogs::kNoCoins); }

    AppDevice phone;
    Element* screenElement = nullptr;
    GameSetupController* screen = nullptr;
};

// Handlers are counted after hiding and again after a second showing: one left behind by the first
// showing would make the later count 2 instead of 1.
TEST_F(GameSetupTest, EachShowingHasOneHandlerPerToggleAndStartsFromClassic) {
    NextTable& nextTable = phone.nextTable();
    show(MyGameType::TwoPlayer);
    // Moves the mode away from Classic first. Otherwise the return to Classic at the second
    // showing would prove nothing.
    ASSERT_TRUE(toggle(2).click());
    EXPECT_EQ(nextTable.mode, MyGameMode::Master);
    hide();
    EXPECT_EQ(nextTable.mode, MyGameMode::Master) << "hiding turns toggle 0 on without telling anybody";
    // While the screen is hidden the toggles and the stored mode disagree: toggle 0 is on, yet the
    // mode is still Master. The next showing brings them together.
    EXPECT_EQ(toggle(0).value, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->Toggles[i]->listenerCount(), 0u) << i;

    show(MyGameType::TwoPlayer);
    EXPECT_EQ(nextTable.mode, MyGameMode::Classic);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->Toggles[i]->listenerCount(), 1u) << i;

    struct Tap {
        int toggle;
        MyGameMode mode;
    };
    // Toggle 0 is on after the showing, so the order 1, 2, 0 makes each tap land on a toggle that
    // is off. It also ends on Classic, which the direct call below relies on.
    for (const Tap tap : {Tap{1, MyGameMode::Quick}, Tap{2, MyGameMode::Master}, Tap{0, MyGameMode::Classic}}) {
        SCOPED_TRACE(tap.toggle);
        ASSERT_TRUE(toggle(tap.toggle).click());
        EXPECT_EQ(nextTable.mode, tap.mode);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(toggle(i).value, i == tap.toggle ? 1 : 0) << "one on at a time";
    }
    // Passes Master while the mode is Classic, so a handler that ignored the flag would be seen at
    // once.
    screen->changeGameMode(false, MyGameMode::Master);
    EXPECT_EQ(nextTable.mode, MyGameMode::Classic) << "a toggle turning off changes nothing";
}

// The fee is a position in a list of ten, index 0 for 300 up to index 9 for 40000000. The stored
// fee, the text and the two buttons must agree after each step.
TEST_F(GameSetupTest, TheFeeStepsOverTheListAndStopsAtBothEnds) {
    NextTable& nextTable = phone.nextTable();
    show(MyGameType::FourPlayer);
    Element& minus = *phone.find(setup::kMinusButton);
    Element& plus = *phone.find(setup::kPlusButton);
    Element& text = *phone.find(setup::kBidText);
    EXPECT_EQ(nextTable.payoutCoins, 300);
    EXPECT_EQ(text.text, "300");
    EXPECT_FALSE(minus.interactable);
    EXPECT_FALSE(minus.click());
    // The disabled button refuses the click, so the controller is called directly to check that it
    // keeps the index in range by itself.
    screen->decreaseBid();
    EXPECT_EQ(screen->currentBidIndex, 0);

    // Nine clicks lead from index 0 to index 9. The label gives 4000 in full, while the next fee
    // is already shortened to 15K.
    const char* const texts[] = {"500", "1000", "4000", "15K", "100K", "400K", "1.5M", "10M", "40M"};
    for (const char* expected : texts) {
        ASSERT_TRUE(plus.click()) << expected;
        EXPECT_EQ(text.text, expected);
        EXPECT_TRUE(minus.interactable);
    }
    EXPECT_EQ(nextTable.payoutCoins, 40000000);
    EXPECT_FALSE(plus.interactable);
    EXPECT_FALSE(plus.click());
    screen->increaseBid();
    EXPECT_EQ(screen->currentBidIndex, 9);

    // One step back, to index 8, leaves a stored fee that differs from the first one, so the
    // checks after hiding can tell the text being reset from the fee being reset.
    ASSERT_TRUE(minus.click());
    EXPECT_EQ(nextTable.payoutCoins, 10000000);
    hide();
    EXPECT_EQ(text.text, "300");
    EXPECT_EQ(nextTable.payoutCoins, 10000000) << "hiding leaves the stored fee";
    show(MyGameType::FourPlayer);
    EXPECT_EQ(nextTable.payoutCoins, 300) << "showing stores the first fee again";
}

TEST_F(GameSetupTest, TitlesAndTheJoinAreaFollowTheTableKind) {
    const struct {
        MyGameType type;
        const char* title;
    } cases[] = {{MyGameType::TwoPlayer, setup::kTitleTwoPlayer},
                 {MyGameType::FourPlayer, setup::kTitleFourPlayer},
                 {MyGameType::Private, setup::kTitlePrivate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        show(c.type);
        // All three titles are checked for each kind, so one left on from the previous round is
        // noticed.
        for (const char* title : {setup::kTitleTwoPlayer, setup::kTitleFourPlayer, setup::kTitlePrivate})
            EXPECT_EQ(phone.shown(title), title == c.title) << title;
        EXPECT_EQ(phone.shown(setup::kPrivateRoomJoin), c.type == MyGameType::Private);
        hide();
        // Reads the area's own flag, because with the screen hidden around it the area would not
        // be visible whatever its state.
        EXPECT_FALSE(phone.find(setup::kPrivateRoomJoin)->activeSelf());
    }
}

// Tries both sides of the limit: with the first fee of 300, a balance of 299 is refused and
// exactly 300 is enough.
TEST_F(GameSetupTest, TheStartNeedsCoinsCoveringTheFee) {
    NextTable& nextTable = phone.nextTable();
    show(MyGameType::TwoPlayer);
    setCoins(299);
    ASSERT_TRUE(phone.find(setup::kStartButton)->click());
    EXPECT_TRUE(noCoinsShown());
    EXPECT_FALSE(phone.shown(lobby::kCanvas));
    // Leaves time for a start that comes late, so the missing room is not just a matter of looking
    // too early.
    phone.run(0.5);
    EXPECT_FALSE(phone.realtime->inRoom()) << "nothing was started";

    phone.find(names::dialogs::kNoCoinsOkButton)->click();
    setCoins(300);
    ASSERT_TRUE(phone.find(setup::kStartButton)->click());
    EXPECT_FALSE(noCoinsShown());
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
    EXPECT_TRUE(phone.shown(lobby::kBackButton));
    EXPECT_EQ(nextTable.requiredPlayers, 2);
    phone.frame();
    ASSERT_TRUE(phone.realtime->inRoom());
    // The property joins mode, table type and fee into one text: Classic, TwoPlayer and 300.
    EXPECT_EQ(std::get<std::string>(*phone.realtime->currentRoom()->property("m")), "ClassicTwoPlayer300");
}

TEST_F(GameSetupTest, AGuestInARoomWithoutTheCoinsLeavesIt) {
    NextTable& nextTable = phone.nextTable();
    show(MyGameType::Private);
    nextTable.joinedByCode = true;
    ASSERT_TRUE(phone.realtime->joinOrCreateRoom("123456", {}));
    phone.frame();
    ASSERT_TRUE(phone.realtime->inRoom());
    // Set after the showing, which stores the first fee again, and one coin above whatever balance
    // the phone has.
    nextTable.payoutCoins = LocalPlayer::current().record.getCoins() + 1;
    screen->startGame();
    EXPECT_FALSE(phone.realtime->inRoom());
    EXPECT_TRUE(noCoinsShown());
}

TEST_F(GameSetupTest, PrivateTablesCreateARoomUnlessJoinedByCode) {
    NextTable& nextTable = phone.nextTable();
    show(MyGameType::Private);
    nextTable.joinedByCode = true;
    // Called directly, because the start button stands for creating a table and would not take the
    // guest's path.
    screen->startGame();
    EXPECT_TRUE(phone.shown(lobby::kCanvas));
    EXPECT_FALSE(phone.shown(lobby::kRoomIDObject)) << "a guest sees no code area";
    phone.run(0.5);
    EXPECT_FALSE(phone.realtime->inRoom()) << "joined by code: no room is created";
    hide();

    show(MyGameType::Private);
    // Steps from 300 to 500, so that the fee found in the room below must be the chosen one and
    // not the default.
    ASSERT_TRUE(phone.find(setup::kPlusButton)->click());
    ASSERT_TRUE(phone.find(setup::kStartButton)->click());  // the create choice
    EXPECT_FALSE(nextTable.joinedByCode);
    // Read before the next frame: the placeholder stands until there is a room whose name can be
    // shown.
    EXPECT_EQ(phone.find(lobby::kRoomIDText)->text, "Fetching...");
    phone.frame();
    const RoomState* room = phone.realtime->currentRoom();
    ASSERT_NE(room, nullptr);
    // The name serves as the code to join by: six characters, digits only, the same form as the
    // "123456" a guest joins with above.
    EXPECT_EQ(room->name.size(), 6u);
    EXPECT_EQ(room->name.find_first_not_of("0123456789"), std::string::npos) << room->name;
    EXPECT_EQ(room->maxPlayers, 4);
    EXPECT_FALSE(room->isVisible);
    EXPECT_EQ(std::get<std::int32_t>(*room->property("pc")), 500);
    EXPECT_EQ(room->property("bt"), nullptr);
    EXPECT_FALSE(phone.connection().isInvoking("StartGameWithBots")) << "no computer players at a private table";
}

TEST_F(GameSetupTest, TheTableButtonStartsItsOwnTable) {
    NextTable& nextTable = phone.nextTable();
    Element& buttonElement = phone.engine().create("TableButton", ElementKind::Button);
    // Adding TableButton takes over onClick. Were this handler still in place, the first click
    // would fail the test.
    buttonElement.onClick = [] { FAIL() << "the button's own handler is replaced"; };
    auto& table = buttonElement.add<TableButton>();
    table.tableNumber = 4;
    // One coin more than the balance, so the first click ends at the dialog. The player count is
    // stored even so.
    table.fee = LocalPlayer::current().record.getCoins() + 1;
    ASSERT_TRUE(buttonElement.click());
    EXPECT_TRUE(noCoinsShown());
    EXPECT_EQ(nextTable.requiredPlayers, 4);

    // The fee is changed on a button already in use: the click reads the field at that moment, not
    // when the component was added.
    table.fee = 500;
    nextTable.offlineMode = true;  // the practice game
    ASSERT_TRUE(buttonElement.click());
    // Clicked twice before a frame has passed. The second frame below gives a second load its
    // chance to happen, and the count must still be 1.
    ASSERT_TRUE(buttonElement.click());
    EXPECT_EQ(nextTable.payoutCoins, 500);
    phone.frame();
    EXPECT_EQ(phone.scene(), names::kGameScene);
    phone.frame();
    EXPECT_EQ(phone.gameSceneLoads, 1);
}

}  // namespace
}  // namespace parvanta
