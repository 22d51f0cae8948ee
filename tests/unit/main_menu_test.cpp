// The main menu on a headless phone with the whole app: what its creation
// registers and asks, the back key's fixed priority, the settings toggles,
// the no-internet state of the online buttons, the user switch, and the
// roads from its buttons to a table.
#include <set>

#include "app/login_splash_scene.h"
#include "app/menu_scene.h"
#include "player/analytics_log.h"
#include "player/serializer.h"
#include "player/static_strings.h"
#include "ui/init_menu_script.h"
#include "unit/connection_fixture.h"
#include "online/online_links.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::OnlineAppDevice;
namespace menu = names::menu;
namespace joinCode = names::joinCode;
namespace setup = names::setup;

// The preference keys are string views, which do not convert to std::string by themselves, so each
// use needs this copy.
std::string key(std::string_view name) { return std::string(name); }

// Gives false for a missing element as well as for a click that was not taken, so an asserted tap
// fails the test instead of crashing it. It takes the common phone type and so serves offline and
// online phones alike.
bool tap(appdev::HeadlessPhone& phone, const std::string& name) {
    Element* element = phone.find(name);
    return element && element->click();
}

// Builds the menu again on the same device: preferences and the player's state stay, while the
// widgets are new. Elements found before the call must be looked up again after it.
void reloadMenu(appdev::HeadlessPhone& phone) {
    phone.engine().loadScene(names::kMenuScene);
    phone.frame();
}

TEST(MainMenu, CreationRegistersTheMenuWidgetsUntilTheSceneGoes) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.frame();
    ASSERT_NE(MenuLink::current().menu, nullptr);
    // Holds the addresses of the link pointers, not their present values, so the same table can be
    // read again after the scene change to see that each was set to null.
    const std::pair<Element* const*, const char*> links[] = {
        {&OnlineLinks::current().noCoinsDialog, names::dialogs::kNoCoins},
        {&MenuLink::current().lobbyScreen, names::lobby::kController},
    };
    for (const auto& [link, name] : links) EXPECT_EQ(*link, phone.find(name)) << name;

    // The widgets must show what the player's record holds at creation, without any change of
    // balance to trigger an update.
    EXPECT_EQ(phone.find(menu::kCoinsText)->text, std::to_string(LocalPlayer::current().record.getCoins()));
    EXPECT_EQ(phone.find(menu::kDiamondsTextShop)->text, std::to_string(LocalPlayer::current().record.getDiamonds()));
    EXPECT_EQ(phone.find(menu::kPlayerName)->text, LocalPlayer::current().shownName);
    EXPECT_FALSE(LocalPlayer::current().shownName.empty());
    // Both the lookup and the variant access throw if the property is missing or is not a string,
    // which fails the test too.
    EXPECT_EQ(std::get<std::string>(LocalPlayer::current().serviceProperties.at("AvatarIndex")), LocalPlayer::current().record.getAvatarIndex());
    EXPECT_TRUE(phone.device.log().contains("Load ad menu"));

    // Leaving for the game scene destroys the menu's widgets, so a link that kept its value would
    // point at a dead element.
    phone.engine().loadScene(names::kGameScene);
    phone.frame();
    EXPECT_EQ(MenuLink::current().menu, nullptr);
    for (const auto& [link, name] : links) EXPECT_EQ(*link, nullptr) << name << " would outlive its scene";
}

TEST(MainMenu, RatingIsAskedEveryEighthReturnUntilTheGameIsRated) {
    struct Case {
        const char* what;
        // Without a value the key is left unset, as on a device that never ran the game.
        std::optional<int> gamesPlayed;
        int rated;
        bool asked;
        int gamesPlayedAfter;
    };
    // The window comes when the count is a multiple of eight and the game is not yet rated. Asking
    // moves the count on by one, from 8 to 9 or 16 to 17, while 7, or 8 with the game rated, stays
    // as it was. A first start ends with a count of 1.
    const Case cases[] = {
        {"first start", std::nullopt, 0, false, 1},
        {"eighth", 8, 0, true, 9},
        {"sixteenth", 16, 0, true, 17},
        {"seventh", 7, 0, false, 7},
        {"already rated", 8, 1, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new phone for each row, with its preferences written before the menu is reached,
        // because the decision is made as the menu is created.
        AppDevice phone;
        Prefs& prefs = phone.device.prefs();
        if (c.gamesPlayed) prefs.setInt(key(PreferenceKeys::GamesPlayed), *c.gamesPlayed);
        prefs.setInt(key(PreferenceKeys::GameRated), c.rated);
        ASSERT_TRUE(phone.reachMenu());
        EXPECT_EQ(phone.shown(menu::kRateWindow), c.asked);
        EXPECT_EQ(prefs.getInt(key(PreferenceKeys::GamesPlayed), 1), c.gamesPlayedAfter);

        // In the rows that asked, the count now stands at 9 or 17, no longer a multiple of eight,
        // so rebuilding the menu alone does not ask again.
        reloadMenu(phone);
        EXPECT_FALSE(phone.shown(menu::kRateWindow)) << "asked once, not on the next opening";
    }
}

TEST(MainMenu, RatingOpensTheStorePageAndNeverAsksAgain) {
    AppDevice phone;
    // Eight unrated games bring the rating window up, which the tap below needs.
    phone.device.prefs().setInt(key(PreferenceKeys::GamesPlayed), 8);
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(tap(phone, menu::kRateNowButton));
    EXPECT_FALSE(phone.shown(menu::kRateWindow));
    EXPECT_EQ(phone.device.prefs().getInt(key(PreferenceKeys::GameRated)), 1);
    // A web address the page can open in a new tab, not an app-store scheme.
    EXPECT_TRUE(std::string_view(InitMenuScript::kStoreAddress).starts_with("https://"));
    EXPECT_EQ(phone.engine().media().count(MediaKind::OpenLink, InitMenuScript::kStoreAddress), 1u);
    const auto& events = phone.device.state<AnalyticsLog>().events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "rateAppClick"), 1);

    // Sixteen would ask again in an unrated game, as the table in the test above shows, so a
    // hidden window here is the work of the stored rating.
    phone.device.prefs().setInt(key(PreferenceKeys::GamesPlayed), 16);
    reloadMenu(phone);
    EXPECT_FALSE(phone.shown(menu::kRateWindow));
}

// Lays out any set of open windows by hand and compares the whole set after a press of the back
// key, so a window that closed or opened unexpectedly is noticed too.
class BackKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(phone.reachMenu());
        phone.frame();
    }
    // Sets the window active directly instead of through its button, so combinations the buttons
    // may not allow can be tried; whatever else the button does is not done.
    void open(const std::string& name) { phone.find(name)->setActive(true); }
    // One press: a frame with the back key down, then one with it up.
    void backFrame() {
        // The frame with the key up is part of the press: without it the next press would look
        // like the same key still held and close nothing.
        phone.engine().backKeyDown = true;
        phone.frame();
        phone.engine().backKeyDown = false;
        phone.frame();
    }
    std::set<std::string> openWindows() {
        std::set<std::string> open;
        for (const char* name : kWindows)
            if (phone.find(name)->activeSelf()) open.insert(name);
        return open;
    }

    // The tests see only the windows named here: one left out is neither closed between cases nor
    // reported as open. The order has no meaning; the priority is stated by the cases below.
    static constexpr const char* kWindows[] = {
        menu::kRateWindow,          menu::kWindowPlayerNum,     menu::kWindowSettings,    menu::kWindowPlayerInfo,
        menu::kWindowEditInfo,      menu::kWindowGameSelect,    menu::kWindowGameModeInfo, menu::kWindowClassicInfo,
        menu::kWindowQuickInfo,     menu::kWindowMasterInfo,    menu::kWindowLoadingPlayers, menu::kWindowStore,
        menu::kWindowFortuneWheel,  menu::kWindowAppQuit,       joinCode::kDialog,        setup::kScreen,
        names::kConnectionLostCanvas, names::dialogs::kNoInternetPopUp, names::dialogs::kNoCoins,
        menu::kWindowItemShop,      names::dialogs::kPurchaseConfirm, names::dialogs::kPurchaseFailed,
        names::leaderboard::kWindow,
    };
    AppDevice phone;
};

TEST_F(BackKeyTest, OneFrameClosesOneWindowByTheFixedPriority) {
    using Names = std::set<std::string>;
    struct Case {
        const char* what;
        Names open;
        Names openAfter;
    };
    // Each row is one press. With settings and the store both open, the press closes settings and
    // leaves the store; with nothing open, it opens the quit window. Two rows are special: while
    // players load, the press changes nothing at all, and the fortune wheel is passed over as if
    // it were not open, so the quit window appears beside it.
    const Case cases[] = {
        {"no window: the quit window", {}, {menu::kWindowAppQuit}},
        {"a help page closes with its window",
         {menu::kWindowGameModeInfo, menu::kWindowMasterInfo, menu::kWindowSettings},
         {menu::kWindowSettings}},
        {"settings before the store, whatever opened last",
         {menu::kWindowSettings, menu::kWindowStore},
         {menu::kWindowStore}},
        {"table choice first", {menu::kWindowGameSelect, menu::kWindowPlayerNum}, {menu::kWindowPlayerNum}},
        {"the join-by-code window, over the setup screen, before all",
         {joinCode::kDialog, menu::kWindowSettings},
         {menu::kWindowSettings}},
        {"the setup screen with no window over it closes", {setup::kScreen}, {}},
        {"the dialogs drawn above all first",
         {names::kConnectionLostCanvas, names::dialogs::kNoInternetPopUp, menu::kWindowAppQuit},
         {names::dialogs::kNoInternetPopUp, menu::kWindowAppQuit}},
        {"the no-coins dialog over the setup screen", {names::dialogs::kNoCoins, setup::kScreen}, {setup::kScreen}},
        {"a window over the setup screen before it", {setup::kScreen, menu::kWindowPlayerNum}, {setup::kScreen}},
        {"the rating window", {menu::kRateWindow}, {}},
        {"a purchase's dialogs before the item shop under them",
         {names::dialogs::kPurchaseFailed, names::dialogs::kPurchaseConfirm, menu::kWindowItemShop},
         {names::dialogs::kPurchaseConfirm, menu::kWindowItemShop}},
        {"the item shop", {menu::kWindowItemShop}, {}},
        {"the leaderboard after the store", {menu::kWindowStore, names::leaderboard::kWindow}, {names::leaderboard::kWindow}},
        {"nothing while players load",
         {menu::kWindowLoadingPlayers, menu::kWindowSettings},
         {menu::kWindowLoadingPlayers, menu::kWindowSettings}},
        {"the fortune wheel stays",
         {menu::kWindowFortuneWheel},
         {menu::kWindowFortuneWheel, menu::kWindowAppQuit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before leaves windows open, the first one the quit window for example, so all
        // are closed before this row's set is opened.
        for (const char* name : kWindows) phone.find(name)->setActive(false);
        for (const std::string& name : c.open) open(name);
        backFrame();
        EXPECT_EQ(openWindows(), c.openAfter);
    }
}

// The key leaves the setup screen through its Close button, which also
// brings the menu page back and ends the practice choice; from the lobby
// drawn over the screen it does not.
TEST_F(BackKeyTest, TheSetupScreenIsLeftAsItsCloseButtonLeavesIt) {
    InitMenuScript& menuScript = *MenuLink::current().menu;
    menuScript.playOffline();  // hides the menu page, as the table buttons do
    // Calling the menu's method does not count on the setup screen coming up by itself, so the
    // screen is opened by hand; the assertion then makes sure the page really was hidden, or its
    // return would prove nothing.
    open(setup::kScreen);
    ASSERT_FALSE(phone.shown(menu::kMenuCanvas));
    backFrame();
    EXPECT_FALSE(phone.shown(setup::kScreen));
    EXPECT_TRUE(phone.shown(menu::kMenuCanvas));
    EXPECT_FALSE(phone.nextTable().offlineMode);
    EXPECT_FALSE(phone.shown(menu::kWindowAppQuit)) << "no quit window over the menu";

    // With the lobby over it, the setup screen must survive the press; closing it here would take
    // away the screen under a lobby that is still open.
    open(setup::kScreen);
    open(names::lobby::kCanvas);
    backFrame();
    EXPECT_TRUE(phone.shown(setup::kScreen)) << "not closed under the lobby";
}

TEST_F(BackKeyTest, AHeldKeyClosesOneWindowAndEachPressTheNext) {
    open(menu::kRateWindow);
    open(menu::kWindowSettings);
    // Three frames with the key down close one window, not two: settings goes first and the rating
    // window stays.
    phone.engine().backKeyDown = true;
    for (int i = 0; i < 3; ++i) phone.frame();
    EXPECT_EQ(openWindows(), std::set<std::string>{menu::kRateWindow}) << "held down, the key is one press";
    phone.engine().backKeyDown = false;
    // A frame with the key up ends the long press, so that the next one counts as new.
    phone.frame();
    backFrame();
    EXPECT_EQ(openWindows(), std::set<std::string>{});
    // Nothing is open any more, so this third press brings the quit window.
    backFrame();
    EXPECT_EQ(openWindows(), std::set<std::string>{menu::kWindowAppQuit});
    EXPECT_TRUE(phone.device.log().contains("df0"));
    EXPECT_TRUE(phone.device.log().contains("df2"));

    ASSERT_TRUE(tap(phone, menu::kQuitCancelButton));
    EXPECT_FALSE(phone.shown(menu::kWindowAppQuit));
    EXPECT_EQ(phone.engine().media().count(MediaKind::Quit), 0u);
    // Cancelling closed the window without a request to quit, so it is opened again to try the
    // other button.
    open(menu::kWindowAppQuit);
    ASSERT_TRUE(tap(phone, menu::kQuitConfirmButton));
    EXPECT_EQ(phone.engine().media().count(MediaKind::Quit), 1u);
}

// The stored value is the reverse of the toggle: 1 means switched off, 0 switched on. A key that
// was never stored thus has the same meaning as 0, and a new player starts with everything on.
TEST(MainMenu, SettingsStoreOneWhenOffAndSoundMutesAtOnce) {
    struct Case {
        const char* toggle;
        std::string_view key;
    };
    const Case cases[] = {
        {menu::kSoundsToggle, StaticStrings::SoundsKey},
        {menu::kVibrationsToggle, StaticStrings::VibrationsKey},
        {menu::kNotificationsToggle, StaticStrings::NotificationsKey},
    };
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(tap(phone, menu::kSettingsButton));
    Prefs& prefs = phone.device.prefs();
    Media& media = phone.engine().media();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        EXPECT_FALSE(prefs.hasKey(key(c.key))) << "nothing stored until the player changes it";
        ASSERT_TRUE(tap(phone, c.toggle));
        EXPECT_EQ(phone.find(c.toggle)->value, 0);
        EXPECT_EQ(prefs.getInt(key(c.key)), 1);
        // Only the sound row may touch the volume; the other two must leave it at 1 in both
        // positions.
        const bool sound = c.key == StaticStrings::SoundsKey;
        EXPECT_EQ(media.volume, sound ? 0.0f : 1.0f);
        // The second tap stores 0 instead of removing the key, and for sound it restores the full
        // volume at once.
        ASSERT_TRUE(tap(phone, c.toggle));
        EXPECT_EQ(prefs.getInt(key(c.key)), 0);
        EXPECT_EQ(media.volume, 1.0f);
    }
    // The loop left this toggle on after two taps, so a third switches it off again.
    ASSERT_TRUE(tap(phone, menu::kNotificationsToggle));
    EXPECT_TRUE(phone.device.log().contains("Clear notifications!"));
}

TEST(MainMenu, SoundSwitchedOffStaysOffAtTheNextMenu) {
    AppDevice phone;
    // Stored before the menu exists, so the toggle has to take its position from the preference
    // and not from a tap.
    phone.device.prefs().setInt(key(StaticStrings::VibrationsKey), 1);
    ASSERT_TRUE(phone.reachMenu());
    Media& media = phone.engine().media();
    // Vibrations are stored off, yet the volume is full: the two settings do not affect one
    // another.
    EXPECT_EQ(media.volume, 1.0f);
    ASSERT_TRUE(tap(phone, menu::kSettingsButton));
    EXPECT_EQ(phone.find(menu::kVibrationsToggle)->value, 0) << "stored off, shown off";
    EXPECT_EQ(phone.find(menu::kSoundsToggle)->value, 1);
    ASSERT_TRUE(tap(phone, menu::kSoundsToggle));
    ASSERT_EQ(media.volume, 0.0f);

    // Put back by hand, so that silence after the reload can only come from the stored choice
    // being applied when the menu is created.
    media.volume = 1;  // as after a restart of the app
    reloadMenu(phone);
    EXPECT_EQ(media.volume, 0.0f);
    ASSERT_TRUE(tap(phone, menu::kSettingsButton));
    const std::size_t volumeChanges = media.count(MediaKind::Volume);
    EXPECT_EQ(phone.find(menu::kSoundsToggle)->value, 0);
    EXPECT_EQ(media.count(MediaKind::Volume), volumeChanges) << "showing the stored choice changes nothing";
    // Rebuilding the menu and opening the settings must not write the preference back the other
    // way.
    EXPECT_EQ(phone.device.prefs().getInt(key(StaticStrings::VibrationsKey)), 1);
}

TEST(MainMenu, WithoutInternetTheOnlineButtonsAreGreyedAndExplain) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.frame();
    // The same value, about 0.53, is expected in all four channels, so the buttons are half
    // transparent as well as grey.
    const float grey = 135.0f / 255.0f;
    for (const char* name : {menu::kOnlineButton, menu::kPrivateButton}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(phone.find(name)->color, (Color{grey, grey, grey, grey}));
        EXPECT_TRUE(phone.shown(menu::kNoInternet));
        ASSERT_TRUE(tap(phone, name)) << "greyed, yet pressable";
        EXPECT_TRUE(phone.shown(names::dialogs::kNoInternetPopUp));
        // The tap must stop at the explanation: neither the table choice of the online button nor
        // the setup screen of the private one may open.
        EXPECT_FALSE(phone.shown(menu::kWindowPlayerNum));
        EXPECT_FALSE(phone.shown(names::setup::kScreen));
        // Closes the pop-up before the next button is tried, or its check would pass on the one
        // left by this button.
        ASSERT_TRUE(tap(phone, names::dialogs::kNoInternetOkButton));
        EXPECT_FALSE(phone.shown(names::dialogs::kNoInternetPopUp));
    }

    // The network comes back: the offline service is let go so that the
    // connection object connects it for real, and the buttons light up.
    phone.reachability->setReachable(true);
    // A single frame must be enough for the menu to notice the change, leave the offline service
    // and restore the colours.
    phone.frame();
    EXPECT_FALSE(phone.realtime->offlineMode());
    EXPECT_FALSE(phone.shown(menu::kNoInternet));
    EXPECT_EQ(phone.find(menu::kOnlineButton)->color, (Color{1, 1, 1, 1}));
}

TEST(MainMenu, OnlineButtonsOpenTheTableChoiceAndTheSetupScreen) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.frame();
    NextTable& nextTable = phone.nextTable();
    EXPECT_FALSE(phone.shown(menu::kNoInternet));
    EXPECT_EQ(phone.find(menu::kPrivateButton)->color, (Color{1, 1, 1, 1}));

    // Set as if a game against the computer had been chosen before, so that finding it false shows
    // the online button cleared it.
    nextTable.offLineActive = true;
    ASSERT_TRUE(tap(phone, menu::kOnlineButton));
    EXPECT_FALSE(nextTable.offLineActive);
    ASSERT_TRUE(phone.shown(menu::kWindowPlayerNum));
    // The number of seats is chosen in this window, which closes and hands over to the setup
    // screen with the table's type already set.
    ASSERT_TRUE(tap(phone, menu::kFourPlayerButton));
    EXPECT_FALSE(phone.shown(menu::kWindowPlayerNum));
    EXPECT_TRUE(phone.shown(names::setup::kScreen));
    EXPECT_EQ(nextTable.type, MyGameType::FourPlayer);
    EXPECT_TRUE(phone.shown(names::setup::kTitleFourPlayer));
    // Leaves the setup screen so that the private button starts from the menu page.
    ASSERT_TRUE(tap(phone, names::setup::kCloseButton));

    // A private table needs no choice of seats first: the button leads straight to the setup
    // screen, here with its part for joining a room.
    ASSERT_TRUE(tap(phone, menu::kPrivateButton));
    EXPECT_EQ(nextTable.type, MyGameType::Private);
    EXPECT_TRUE(phone.shown(names::setup::kPrivateRoomJoin));

    // The loss of the network must show on a menu already open, again within one frame.
    phone.reachability->setReachable(false);
    phone.frame();
    EXPECT_TRUE(phone.shown(menu::kNoInternet));
    EXPECT_NE(phone.find(menu::kOnlineButton)->color, (Color{1, 1, 1, 1}));
}

// Play Offline, four seats, the setup screen's Play: the practice table
// reaches the match with three computer players, by the player's taps only.
TEST(MainMenu, PlayOfflineReachesAMatchAgainstTheComputer) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    NextTable& nextTable = phone.nextTable();
    ASSERT_TRUE(tap(phone, menu::kOfflineButton));
    // Two similar flags are set at different moments: this one by the offline button, the practice
    // mode and room ownership only once the table is chosen.
    EXPECT_TRUE(nextTable.offLineActive);
    ASSERT_TRUE(tap(phone, menu::kFourPlayerComputerButton));
    EXPECT_TRUE(nextTable.offlineMode);
    EXPECT_TRUE(nextTable.roomOwner);
    EXPECT_FALSE(phone.shown(menu::kMenuCanvas)) << "the page gives way to the table's set-up";
    EXPECT_TRUE(phone.shown(names::setup::kScreen));
    EXPECT_EQ(nextTable.type, MyGameType::FourPlayer);

    // Closing the set-up is the way back to the page.
    ASSERT_TRUE(tap(phone, names::setup::kCloseButton));
    EXPECT_TRUE(phone.shown(menu::kMenuCanvas));
    EXPECT_FALSE(nextTable.offlineMode);

    // Closing the setup ended the practice mode, so the way in is walked again from the first
    // button.
    ASSERT_TRUE(tap(phone, menu::kOfflineButton));
    ASSERT_TRUE(tap(phone, menu::kFourPlayerComputerButton));
    ASSERT_TRUE(tap(phone, names::setup::kStartButton));
    EXPECT_TRUE(phone.shown(names::lobby::kCanvas));
    // The lobby leads to the match by itself; the wait ends when the game scene is loaded, or
    // fails at its limit of 10.
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 10));
    // Exactly one load: a second start of the same match would load the scene again.
    EXPECT_EQ(phone.gameSceneLoads, 1);
    // All three opponents' seats are taken by computer players, numbered by seat from _BOT0 to
    // _BOT2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nextTable.opponentsIDs[i], "_BOT" + std::to_string(i));
    EXPECT_TRUE(nextTable.offlineMode) << "a practice match: the player's own timer ends no turn";
}

TEST(MainMenu, EveryMenuButtonIsLiveAndNoneSaysSoon) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    for (const char* name : {menu::kItemShopButton, menu::kLeaderboardButton, menu::kFriendsButton}) {
        SCOPED_TRACE(name);
        Element* button = phone.find(name);
        // Stops here when the button is missing, because the next lines dereference it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->kind(), ElementKind::Button);
        EXPECT_TRUE(button->interactable);
        EXPECT_EQ(button->text.find("soon"), std::string::npos) << button->text;
    }
    EXPECT_EQ(phone.find(menu::kInviteRewardText)->text, "Earn 250 coins");
}

TEST(MainMenu, SwitchUserAsksThenStartsANewPlayerAndKeepsTheOldRecordAside) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    Prefs& prefs = phone.device.prefs();
    // Everything the switch has to clear is put in place first: the id, a changed setting, a saved
    // record and an avatar in memory. Without them the later checks for absence would pass on an
    // empty device.
    const std::string oldId = prefs.getString(key(PreferenceKeys::UniqueIdentifier));
    const std::string oldName = phone.connection().guest.playerName;
    ASSERT_FALSE(oldId.empty());
    prefs.setInt(key(StaticStrings::SoundsKey), 1);
    ASSERT_TRUE(phone.device.storage().exists(MyPlayerData::SaveFileName));
    LocalPlayer::current().avatar = "avatar/basic/3";

    ASSERT_TRUE(tap(phone, menu::kSettingsButton));
    ASSERT_TRUE(tap(phone, menu::kSwitchUserButton));
    EXPECT_TRUE(phone.shown(menu::kWindowSwitchUser)) << "it asks first";
    // The cancelled attempt comes first, while there is still an old id to compare with; the
    // settings window stays usable, so the switch button can be tapped again.
    ASSERT_TRUE(tap(phone, menu::closeButton(menu::kWindowSwitchUser)));
    EXPECT_EQ(prefs.getString(key(PreferenceKeys::UniqueIdentifier)), oldId) << "cancelled, nothing changes";
    ASSERT_TRUE(tap(phone, menu::kSwitchUserButton));
    ASSERT_TRUE(tap(phone, menu::kSwitchUserConfirmButton));
    phone.frame();
    EXPECT_EQ(phone.scene(), names::kLoginSplash);
    EXPECT_TRUE(phone.device.log().contains("Switch_Init"));
    for (std::string_view gone : {PreferenceKeys::UniqueIdentifier, PreferenceKeys::LoggedType, StaticStrings::SoundsKey})
        EXPECT_FALSE(prefs.hasKey(key(gone))) << gone;
    // Clearing the preferences alone would not be enough: the record carries the user id and the
    // login takes it back from there, so the old player would return. The record and its last good
    // copy both have to leave their usual names.
    for (const std::string& file : {MyPlayerData::SaveFileName, Serializer::lastGoodName(MyPlayerData::SaveFileName)})
        EXPECT_FALSE(phone.device.storage().exists(file)) << file << ": the login makes a fresh record";
    // The old player's progress is not destroyed but kept under the same name with a suffix, where
    // the login does not pick it up.
    EXPECT_TRUE(phone.device.storage().exists(MyPlayerData::SaveFileName + InitMenuScript::kPreviousPlayerSuffix));
    // The player's state in memory outlives the scene change, so it has to be cleared as well as
    // the files.
    EXPECT_TRUE(LocalPlayer::current().avatar.empty());

    // The start-up scene finds no record: a new player logs in.
    ASSERT_TRUE(phone.reachMenu());
    EXPECT_NE(prefs.getString(key(PreferenceKeys::UniqueIdentifier)), oldId);
    EXPECT_NE(phone.connection().guest.playerName, oldName);
}

TEST(MainMenu, TableNumberIsTakenOnlyFromADecimalText) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    NextTable& nextTable = phone.nextTable();
    // The test creates the text field itself under the name the menu's method looks for, and
    // changes its text between calls.
    Element& field = phone.engine().create(InitMenuScript::kTableNumberText, ElementKind::Text);
    struct Case {
        const char* text;
        int tableNumber;
    };
    nextTable.tableNumber = 2;
    // The rows share one table number, so a refused text is seen by the number staying as it was:
    // 4 is taken, then the word, the empty text and 3x all leave 4, and 2 is taken again. The 3x
    // row matters most, because a parser that stops at the first letter would give 3.
    for (const Case c : {Case{"4", 4}, Case{"four", 4}, Case{"", 4}, Case{"3x", 4}, Case{"2", 2}}) {
        SCOPED_TRACE(c.text);
        field.text = c.text;
        MenuLink::current().menu->setTableNumber();
        EXPECT_EQ(nextTable.tableNumber, c.tableNumber);
    }
}

}  // namespace
}  // namespace parvanta
