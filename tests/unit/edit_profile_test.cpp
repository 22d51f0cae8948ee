// The profile window on a headless phone with the whole app: opened from the
// player info, it frames the avatar worn; a locked avatar only draws the eye
// to the pack's buy button; the pack is bought with exactly its price and
// never for less; Save wears the name and the avatar everywhere in one go,
// and a name the service would refuse changes nothing.
#include "app/menu_scene.h"
#include "app/player_info_window.h"
#include "player/analytics_log.h"
#include "player/serializer.h"
#include "player/static_strings.h"
#include "ui/edit_profile_controller.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
namespace menu = names::menu;
namespace profile = names::profile;

// Clicks on named elements and frames drive the profile window, and the results are compared in
// the window, the live player, the save file and the preferences. The fixture brings a phone to
// the menu before a test starts; open() then walks to the window and returns its controller, whose
// selectedKey() is the choice not yet saved. savedValue() loads the save file again, so a change
// held in memory alone does not pass. The price test builds its own phones because a purchase
// outlives the window.
const std::string kPackKey(StaticStrings::ProAvatarPack);

// Gives "(none)" both when no save can be loaded and when the save lacks the key, so that answer
// does not tell the two apart.
std::string savedValue(AppDevice& phone, const std::string& key) {
    const auto saved = Serializer::Load(phone.device.storage(), MyPlayerData::SaveFileName);
    const std::string* value = saved ? saved->record.get(key) : nullptr;
    return value ? *value : "(none)";
}

class EditProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(phone.reachMenu());
        phone.frame();
    }

    // The frame runs even when the element is missing or refuses the click, so what the click set
    // off can be checked right after. The result is that of the click itself, not of what
    // followed.
    bool tap(const std::string& name) {
        Element* element = phone.find(name);
        const bool done = element && element->click();
        phone.frame();
        return done;
    }
    // Through the player info, as the player goes.
    EditProfileController& open() {
        EXPECT_TRUE(tap(menu::kPlayerInfoButton));
        EXPECT_TRUE(tap(menu::kEditProfileButton));
        EXPECT_TRUE(phone.shown(menu::kWindowEditInfo));
        return *phone.find(menu::kWindowEditInfo)->get<EditProfileController>();
    }
    // The wallet takes a difference, not a balance: from 500 to 1000 the change is +500, and a
    // lower target gives a negative one.
    void setDiamonds(int diamonds) { me().wallet.change(Currency::Diamonds, diamonds - me().wallet.diamonds()); }
    LocalPlayer& me() { return phone.localPlayer(); }
    Element& avatarButton(const std::string& name) { return *phone.find(name); }
    bool framed(const std::string& button) { return phone.shown(button + "Frame"); }
    // Counts the animations played since the phone started, whatever they were for, so a test must
    // take a count beforehand and compare against it.
    std::size_t nudges() { return phone.engine().media().count(MediaKind::Animation, "play"); }
    int saves() {
        int n = 0;
        for (const std::string& event : phone.device.state<AnalyticsLog>().events()) n += event == "profileChangeSave";
        return n;
    }

    // The test framework builds a new fixture for each test, so a purchase or a saved name in one
    // does not reach the next.
    AppDevice phone;
};

TEST_F(EditProfileTest, ANewGuestSeesTheAvatarHeWearsAndTheProOnesLocked) {
    EditProfileController& window = open();
    // Basic avatars have keys with a "bs" prefix and pro avatars the bare index, so "bs2" and "2"
    // are different pictures.
    EXPECT_EQ(window.selectedKey(), "bs0");
    EXPECT_EQ(phone.find(profile::kNameInput)->text, me().shownName);
    EXPECT_EQ(phone.find(profile::kPackPrice)->text, "1000");
    EXPECT_TRUE(phone.shown(profile::kPackBuyButton));
    // Indices start at 0 but spoken labels at 1: basicAvatar(4) is read out as "Basic avatar 5".
    const std::pair<std::string, std::string> buttons[] = {
        {profile::basicAvatar(0), "Basic avatar 1"},  {profile::basicAvatar(4), "Basic avatar 5"},
        {profile::proAvatar(0), "Pro avatar 1, locked"}, {profile::proAvatar(15), "Pro avatar 16, locked"},
    };
    for (const auto& [name, spoken] : buttons) {
        EXPECT_EQ(avatarButton(name).kind(), ElementKind::Toggle) << name;
        EXPECT_EQ(avatarButton(name).label, spoken);
        EXPECT_EQ(avatarButton(name).value, name == profile::basicAvatar(0) ? 1 : 0) << name;
        EXPECT_EQ(framed(name), name == profile::basicAvatar(0)) << name;
    }
    EXPECT_EQ(phone.find(profile::basicAvatar(5)), nullptr) << "five basic avatars to choose from";
    EXPECT_EQ(phone.find(profile::proAvatar(3) + "Picture")->image, "avatar/pro/3");
}

TEST_F(EditProfileTest, ALockedAvatarOnlyDrawsTheEyeToThePackButton) {
    EditProfileController& window = open();
    const std::size_t before = nudges();
    ASSERT_TRUE(tap(profile::proAvatar(2)));
    // A locked avatar still accepts the click; the refusal shows as one more animation and an
    // unchanged selection.
    EXPECT_EQ(nudges(), before + 1);
    EXPECT_EQ(window.selectedKey(), "bs0");
    EXPECT_TRUE(framed(profile::basicAvatar(0)));
    EXPECT_FALSE(framed(profile::proAvatar(2)));
    EXPECT_TRUE(phone.device.log().contains("packk"));

    ASSERT_TRUE(tap(profile::basicAvatar(3)));
    EXPECT_EQ(window.selectedKey(), "bs3");
    EXPECT_TRUE(framed(profile::basicAvatar(3)));
    EXPECT_FALSE(framed(profile::basicAvatar(0)));
    EXPECT_EQ(nudges(), before + 1) << "a basic avatar is always free";
    EXPECT_EQ(me().record.getAvatarIndex(), "bs0") << "chosen, not saved";
}

TEST_F(EditProfileTest, ThePackUnlocksForItsPriceAndNeverForLess) {
    struct Case {
        int diamonds;
        bool unlocks;
        int after;
    };
    // The cases sit on both sides of the price of 1000: 1000 leaves 0, 999 is refused and stays
    // 999, 2500 leaves 1500.
    const Case cases[] = {{1000, true, 0}, {999, false, 999}, {2500, true, 1500}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diamonds);
        // The pack stays in the record and the preferences once bought, so sharing a phone would
        // let the first case unlock the later ones.
        AppDevice fresh;
        ASSERT_TRUE(fresh.reachMenu());
        fresh.frame();
        LocalPlayer& player = fresh.localPlayer();
        player.wallet.change(Currency::Diamonds, c.diamonds - player.wallet.diamonds());
        for (const char* name : {menu::kPlayerInfoButton, menu::kEditProfileButton, profile::kPackBuyButton}) {
            ASSERT_TRUE(fresh.find(name)->click()) << name;
            fresh.frame();
        }
        auto& window = *fresh.find(menu::kWindowEditInfo)->get<EditProfileController>();
        EXPECT_EQ(player.wallet.diamonds(), c.after);
        // The saved balance must match after a refusal too, so 999 is expected in the save file as
        // well as in the wallet.
        EXPECT_EQ(savedValue(fresh, MyPlayerData::DiamondsKey), std::to_string(c.after));
        EXPECT_EQ(savedValue(fresh, kPackKey), c.unlocks ? "1" : "(none)") << "paid and owned in one write";
        EXPECT_EQ(fresh.device.prefs().getInt(kPackKey), c.unlocks ? 1 : 0);
        EXPECT_EQ(window.packOwned(), c.unlocks);
        EXPECT_EQ(fresh.shown(names::dialogs::kPurchaseSuccess), c.unlocks);
        EXPECT_EQ(fresh.shown(names::dialogs::kNoDiamonds), !c.unlocks);
        EXPECT_EQ(fresh.shown(profile::kPackBuyButton), !c.unlocks);
        EXPECT_EQ(fresh.find(profile::proAvatar(2))->label, c.unlocks ? "Pro avatar 3" : "Pro avatar 3, locked");

        // In the same window, a pro avatar is now chosen (or still refused).
        ASSERT_TRUE(fresh.find(profile::proAvatar(2))->click());
        EXPECT_EQ(window.selectedKey(), c.unlocks ? "2" : "bs0");
        if (!c.unlocks) continue;
        // A second press buys nothing more (the button is gone, the call is refused).
        window.proAvatarsUnlock();
        // The 2500 case gives this check its force: the 1500 left would pay for a second pack and
        // drop to 500, while after the 1000 case there is nothing left to take.
        EXPECT_EQ(player.wallet.diamonds(), c.after);
    }
}

TEST_F(EditProfileTest, TheBackKeyClosesTheTopmostFirst) {
    open();
    ASSERT_TRUE(tap(profile::kPackBuyButton));  // 500 diamonds: short
    ASSERT_TRUE(phone.shown(names::dialogs::kNoDiamonds));
    struct Press {
        bool infoOpen, profileOpen;
    };
    // Each press closes one: the dialog, the profile, then the player info.
    const Press presses[] = {{true, true}, {true, false}, {false, false}};
    for (const Press& press : presses) {
        // The key is held for a single frame and released before the longer run; left down, one
        // press could be taken for several and close more than one window.
        phone.engine().backKeyDown = true;
        phone.frame();
        phone.engine().backKeyDown = false;
        phone.run(1);
        EXPECT_FALSE(phone.shown(names::dialogs::kNoDiamonds));
        EXPECT_EQ(phone.shown(menu::kWindowPlayerInfo), press.infoOpen);
        EXPECT_EQ(phone.shown(menu::kWindowEditInfo), press.profileOpen);
    }
}

TEST_F(EditProfileTest, APackOwnedFromThePreferencesOrTheRecordIsOwned) {
    // Set before the window opens and with nothing in the record, so the preferences alone must
    // make the pack owned.
    phone.device.prefs().setInt(kPackKey, 1);
    EditProfileController& window = open();
    EXPECT_TRUE(window.packOwned());
    EXPECT_FALSE(phone.shown(profile::kPackBuyButton));
    ProAvatarPack fromRecord(me().wallet, me().record, phone.device.prefs());
    // With the preferences emptied neither source holds the pack, and the same object must now
    // answer no: ownership is looked up at each call, not kept from construction.
    phone.device.prefs().deleteAll();
    EXPECT_FALSE(fromRecord.owned());
    me().record.localData()->set(kPackKey, "1");
    EXPECT_TRUE(fromRecord.owned());
    // Text that does not parse as a number counts as not owned.
    me().record.localData()->set(kPackKey, "not a number");
    EXPECT_FALSE(fromRecord.owned());
}

TEST_F(EditProfileTest, SaveWearsTheNameAndAvatarEverywhereAtOnce) {
    setDiamonds(1000);
    EditProfileController& window = open();
    ASSERT_TRUE(tap(profile::kPackBuyButton));
    // The success dialog is closed by its own button, named after the dialog plus the close
    // suffix, before the avatars beneath it are used.
    ASSERT_TRUE(tap(names::dialogs::kPurchaseSuccess + std::string(menu::kCloseSuffix)));
    ASSERT_TRUE(tap(profile::proAvatar(2)));
    // The spaces around the name are there to be trimmed: "Asha" is what must reach the record,
    // the menu and the service.
    ASSERT_TRUE(phone.find(profile::kNameInput)->edit("  Asha  "));
    ASSERT_TRUE(tap(profile::kSaveButton));

    EXPECT_EQ(savedValue(phone, MyPlayerData::AvatarIndexKey), "2");
    EXPECT_EQ(savedValue(phone, MyPlayerData::PlayerName), "Asha");
    EXPECT_EQ(me().shownName, "Asha");
    EXPECT_EQ(me().avatar, "avatar/pro/2");
    EXPECT_EQ(phone.find(menu::kPlayerName)->text, "Asha");
    EXPECT_EQ(phone.find(menu::kPlayerAvatar)->image, "avatar/pro/2");
    EXPECT_EQ(phone.realtime->nickName(), "Asha");
    EXPECT_EQ(phone.connection().guest.playerName, "Asha") << "the seat id of the next match";
    EXPECT_EQ(std::get<std::string>(me().serviceProperties.at("AvatarIndex")), "2");
    // Name and avatar both changed, yet a single save event is expected for the pair.
    EXPECT_EQ(saves(), 1);
    EXPECT_TRUE(phone.device.log().contains("avatarIndex_2"));
    // The player info under it shows the player as saved.
    EXPECT_EQ(phone.find(kPlayerInfoName)->text, "Asha");
    EXPECT_EQ(phone.find(kPlayerInfoAvatar)->image, "avatar/pro/2");
    phone.run(1);
    EXPECT_FALSE(phone.shown(menu::kWindowEditInfo));
    // Closing hides the window without destroying its controller, so the reference from open() is
    // still good here.
    EXPECT_EQ(window.selectedKey(), "2");
}

TEST_F(EditProfileTest, ANameTheServiceWouldRefuseChangesNothing) {
    // Covers an empty name, blanks only, the bot mark in upper and lower case and in mid-name,
    // text outside ASCII, a control character, and bytes that are not valid UTF-8.
    const char* const refused[] = {"", "   ", "_BOT1", "my_bot", "_\xD0\x92\xD0\x9E\xD0\xA2", "Ann\x01", "\xFF\xFE"};
    EditProfileController& window = open();
    const std::string name = me().shownName;
    // A different avatar is chosen first, so a save that refused the name but still stored the
    // avatar would show "bs2" instead of "bs0" in the record.
    ASSERT_TRUE(tap(profile::basicAvatar(2)));
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(phone.find(profile::kNameInput)->edit(typed));
        // From the second round on, the hint of the previous refusal is up before this edit, so
        // its absence shows that typing cleared it.
        EXPECT_FALSE(phone.shown(profile::kNameHint)) << "an edit clears the last refusal";
        ASSERT_TRUE(tap(profile::kSaveButton));
        EXPECT_TRUE(phone.shown(profile::kNameHint));
        EXPECT_NE(phone.find(profile::kNameInput)->label, EditProfileController::kNameLabel) << "a reader hears why";
        EXPECT_TRUE(phone.shown(menu::kWindowEditInfo));
        EXPECT_EQ(savedValue(phone, MyPlayerData::PlayerName), name);
        EXPECT_EQ(savedValue(phone, MyPlayerData::AvatarIndexKey), "bs0");
        EXPECT_EQ(phone.realtime->nickName(), name);
        EXPECT_EQ(saves(), 0);
    }
    EXPECT_TRUE(phone.device.log().contains("is refused"));
    // The refusals leave the choice in the window alone, so the player can correct the name
    // without picking the avatar again.
    EXPECT_EQ(window.selectedKey(), "bs2");
}

TEST_F(EditProfileTest, ALongNameIsCutToTheServiceBound) {
    open();
    const std::string typed = std::string(60, 'a') + "\xE0\xA4\x85\xE0\xA4\x85";  // two Devanagari letters across 64
    ASSERT_TRUE(phone.find(profile::kNameInput)->edit(typed));
    ASSERT_TRUE(tap(profile::kSaveButton));
    // Each letter takes three bytes: 60 + 3 = 63 fits, but the second would end at 66. Cutting at
    // byte 64 would leave a broken character, so the whole letter goes and 63 bytes remain.
    EXPECT_EQ(me().shownName, std::string(60, 'a') + "\xE0\xA4\x85");
    EXPECT_EQ(savedValue(phone, MyPlayerData::PlayerName), me().shownName);
}

TEST_F(EditProfileTest, ThePlayerInfoOfTheMenuShowsEveryFigureAndTheEditButton) {
    // The figures go into the record before the window opens. Wins are the two kinds added, 2 + 1
    // = 3, and the rate is 3 of 8, 37.5 rounded up to 38%.
    me().record.localData()->set(MyPlayerData::GamesPlayedKey, "8");
    me().record.localData()->set(MyPlayerData::TwoPlayerWinsKey, "2");
    me().record.localData()->set(MyPlayerData::FourPlayerWinsKey, "1");
    ASSERT_TRUE(tap(menu::kPlayerInfoButton));
    EXPECT_TRUE(phone.shown(menu::kWindowPlayerInfo));
    EXPECT_TRUE(phone.shown(menu::kEditProfileButton));
    EXPECT_TRUE(phone.find(menu::kEditProfileButton)->interactable);
    EXPECT_EQ(phone.find(menu::kEditProfileButton)->text, "Edit profile");
    EXPECT_EQ(phone.find(kPlayerInfoName)->text, me().shownName);
    EXPECT_EQ(phone.find(kPlayerInfoAvatar)->image, me().avatar);
    const std::pair<PlayerFigure, std::string> shown[] = {
        {PlayerFigure::GamesWon, "3"}, {PlayerFigure::WinRate, "38%"}, {PlayerFigure::GamesPlayed, "8"},
        {PlayerFigure::CurrentMoney, std::to_string(me().wallet.coins())},
    };
    for (const auto& [figure, value] : shown) {
        const std::string name = playerFigureElementName(figure);
        EXPECT_EQ(phone.find(name + "Value")->text, value) << name;
        EXPECT_EQ(phone.find(name + "Text")->text, std::string(playerFigureCaption(figure)) + ": ");
    }
}

}  // namespace
}  // namespace parvanta
