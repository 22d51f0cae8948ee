// The menu's small components on a bare headless device: window animations,
// sparkles, the store's tab highlight, page dots, the kept dialog holder and
// the preferences wipe.
#include <gtest/gtest.h>

#include "platform/device.h"
#include "player/my_player_data.h"
#include "ui/change_store_tabs_color.h"
#include "ui/clear_player_prefs.h"
#include "ui/dialog_gui_controller.h"
#include "ui/ignore_ui_raycast_when_inactive.h"
#include "ui/menu_effect.h"
#include "ui/scroll_icons_script.h"
#include "ui/window_transition_controller.h"

namespace parvanta {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class MenuComponentsTest : public ::testing::Test {
protected:
    // options() runs before any member exists, which is why it is static. The scope is built from
    // the device, so the device must stay declared first; the scope is then also destroyed before
    // it.
    MenuComponentsTest() : device(options()), scope(device) {}
    static DeviceOptions options() {
        DeviceOptions o;
        // A fixed seed, so that tests on random values draw the same ones in each run.
        o.seed = 11;
        return o;
    }
    Engine& engine() { return device.engine(); }
    // Advances in whole frames until the time is reached. The small margin absorbs rounding:
    // twelve frames of 1/60 may add up to slightly less than 0.2, and without it a thirteenth
    // would run.
    void run(double seconds) {
        const double end = engine().now() + seconds;
        while (engine().now() < end - 1e-9) device.tick(kFrame);
    }
    // The count is a running total since the device was made, so tests compare it with all the
    // plays so far, not with those since the last step.
    std::size_t animations(const std::string& state) { return engine().media().count(MediaKind::Animation, state); }

    Device device;
    Device::Scope scope;
};

TEST_F(MenuComponentsTest, WindowPlaysItsShowAndHidesAtTheEndOfItsHide) {
    engine().setClipLength(WindowTransitionController::kHideState, 0.25);
    Element& window = engine().create("Window", ElementKind::Panel);
    // Inactive before the component is added, so that the activation below is what plays the show
    // animation.
    window.setActive(false);
    auto& transition = window.add<WindowTransitionController>();
    window.setActive(true);
    EXPECT_EQ(animations("ShowScreen"), 1u);

    transition.hideScreen();
    EXPECT_EQ(animations("HideScreen"), 1u);
    // The hide clip lasts 0.25 s: the window is checked at 0.2 s, before its end, and again at 0.3
    // s, after it.
    run(0.2);
    EXPECT_TRUE(window.activeSelf()) << "still hiding";
    run(0.1);
    EXPECT_FALSE(window.activeSelf());

    // Shown again in the middle of a hide: the hide's end leaves it shown.
    window.setActive(true);
    transition.hideScreen();
    run(0.1);
    window.setActive(false);
    window.setActive(true);
    // Long enough to pass the moment, 0.25 s after the hide began, at which the interrupted hide
    // would have switched the window off.
    run(0.5);
    EXPECT_TRUE(window.activeSelf());
    // One for each of the three activations; the interrupted hide takes none away and adds none.
    EXPECT_EQ(animations("ShowScreen"), 3u);
}

TEST_F(MenuComponentsTest, SparklesAppearAfterARandomDelayAtARandomSpeed) {
    std::vector<MenuEffect*> sparkles;
    for (int i = 0; i < 20; ++i)
        sparkles.push_back(&engine().create("Sparkle" + std::to_string(i), ElementKind::Image).add<MenuEffect>());
    for (MenuEffect* sparkle : sparkles) {
        EXPECT_FALSE(sparkle->element().activeSelf()) << "hidden until its delay is over";
        EXPECT_GE(sparkle->delay, 0.0);
        EXPECT_LT(sparkle->delay, 1.0);
    }
    EXPECT_NE(sparkles[0]->delay, sparkles[1]->delay) << "sparkles do not blink in step";
    // Delays are below one second, so one second and a frame more is enough for the longest of
    // them to run out.
    run(1.0 + kFrame);
    for (MenuEffect* sparkle : sparkles) {
        EXPECT_TRUE(sparkle->element().activeSelf());
        EXPECT_GE(sparkle->speed, MenuEffect::kMinSpeed);
        EXPECT_LT(sparkle->speed, MenuEffect::kMaxSpeed);
    }
    // Exactly one play for each sparkle: none starts twice, and none is missed.
    EXPECT_EQ(animations(MenuEffect::kState), sparkles.size());
}

TEST_F(MenuComponentsTest, StoreTabsKeepTheDesignedColourOnlyOnTheSelectedTab) {
    Element& store = engine().create("Store", ElementKind::Panel);
    // The store stays inactive until its tabs are filled in, because the component takes the
    // designed colour from them when it is shown.
    store.setActive(false);
    auto& highlight = store.add<ChangeStoreTabsColor>();
    const Color designed{0.9f, 0.5f, 0.1f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        Element& tab = engine().create("Tab" + std::to_string(i), ElementKind::Button, &store);
        tab.color = designed;
        highlight.tabs.push_back(&tab);
    }
    store.setActive(true);
    const Color other{0.0f, 0.2f, 120.0f / 255.0f, 1.0f};
    EXPECT_EQ(highlight.normalColor, designed);
    // Tab 2 comes first because it is the one highlighted on opening, before any call to
    // setSelectedTab(). The other two are then selected in turn, and the tab left behind must lose
    // the designed colour each time.
    for (const int selected : {2, 0, 1}) {
        SCOPED_TRACE(selected);
        if (selected != 2) highlight.setSelectedTab(selected);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(highlight.tabs[i]->color, i == selected ? designed : other) << i;
    }
}

TEST_F(MenuComponentsTest, PageDotsFollowTheContentOnlyInTheFrameOfADrag) {
    Element& strip = engine().create("Strip");
    Element& content = engine().create("Content", ElementKind::Panel, &strip);
    Element& dots = engine().create("Dots", ElementKind::Slider, &strip);
    auto& pages = strip.add<scrollIconsScript>();
    pages.content = &content;
    pages.dotsSlider = &dots;
    // Page 0 covers 0 to -300 and page 1 covers -301 to -600, both ends included. Any other
    // position counts as page 2.
    pages.range1_1 = 0;
    pages.range1_2 = -300;  // either order
    pages.range2_1 = -301;
    pages.range2_2 = -600;
    device.tick(kFrame);

    struct Case {
        float x;
        int page;
    };
    // Page 2 is the fallback, not a range: -601 lies beyond the strip's second range, 40 lies
    // before the first, and -300.5 falls in the gap between the two, yet all three give 2.
    for (const Case c : {Case{0, 0}, Case{-300, 0}, Case{-150, 0}, Case{-301, 1}, Case{-600, 1}, Case{-601, 2},
                         Case{40, 2}, Case{-300.5f, 2}}) {
        SCOPED_TRACE(c.x);
        content.position.x = c.x;
        pages.setBool(true);
        device.tick(kFrame);
        EXPECT_EQ(dots.value, c.page);
        EXPECT_FALSE(pages.dragged) << "the flag lasts one frame";
    }
    // Position 0 belongs to page 0, but the last case left the dots at 2 and setBool() is not
    // called, so the new position goes unread.
    content.position.x = 0;
    device.tick(kFrame);
    EXPECT_EQ(dots.value, 2) << "without a drag the dots stay";
}

TEST_F(MenuComponentsTest, TheFirstDialogHolderIsKeptAndALaterOneRemovesItself) {
    // The builder runs on every load of the scene, so each load makes another holder with a dialog
    // of its own.
    engine().registerScene("Menu", [](Engine& e) {
        Element& holder = e.create("DialogHolder");
        holder.add<DialogGUIController>().Other = &e.create("Dialog", ElementKind::Panel, &holder);
    });
    engine().loadScene("Menu");
    device.tick(kFrame);
    DialogGUIController* first = DialogGUIController::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Other, engine().find("Dialog"));

    for (int load = 0; load < 2; ++load) {
        engine().loadScene("Menu");
        device.tick(kFrame);
        // One tick more than after the first load, to give the new copy time to remove itself.
        device.tick(kFrame);
        EXPECT_EQ(DialogGUIController::instance(), first);
        int holders = 0;
        // Only direct children of the scene root are counted. The kept holder is not among them,
        // although find() still reaches it by name.
        for (const auto& child : engine().sceneRoot().children()) holders += child->name() == "DialogHolder";
        EXPECT_EQ(holders, 0) << "the scene's own copy is gone";
        EXPECT_NE(engine().find("DialogHolder"), nullptr) << "the first one lives on";
    }
}

TEST_F(MenuComponentsTest, ClearingThePreferencesLeavesTheSaveFile) {
    device.prefs().setString("LoggedType", "Guest");
    device.prefs().setInt("EnableSounds", 1);
    device.storage().writeAtomic(MyPlayerData::SaveFileName, Bytes{1, 2, 3});
    // Preferences and storage are separate stores: the component empties the first and leaves the
    // player's saved data alone.
    engine().create("Clear").add<ClearPlayerPrefs>().clear();
    EXPECT_FALSE(device.prefs().hasKey("LoggedType"));
    EXPECT_FALSE(device.prefs().hasKey("EnableSounds"));
    EXPECT_TRUE(device.storage().exists(MyPlayerData::SaveFileName));
}

TEST_F(MenuComponentsTest, HitsCountOnlyWhileShownInTheWholeHierarchy) {
    Element& window = engine().create("Window", ElementKind::Panel);
    Element& button = engine().create("Button", ElementKind::Button, &window);
    const auto& target = button.add<IgnoreUiRaycastWhenInactive>();
    EXPECT_TRUE(target.isRaycastLocationValid());
    // Only the parent is switched off. The button's own flag stays on, so a check of activeSelf()
    // alone would still accept the hit.
    window.setActive(false);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(target.isRaycastLocationValid());
}

}  // namespace
}  // namespace parvanta
