// The menu's Free coins button on a headless phone with the whole app and
// the house ads: what each way a rewarded video ends pays, that a video
// pays once, that nothing plays when none is ready, and that a player at
// 0 coins gets back to a table by watching.
#include <gtest/gtest.h>

#include <vector>

#include "app/menu_scene.h"
#include "platform/house_ads.h"
#include "player/static_strings.h"
#include "ui/init_menu_script.h"
#include "ui/rewarded_video.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

namespace menu = names::menu;
namespace dialogs = names::dialogs;
// Each test builds its own phone, reaches the menu and taps the button, which leaves a video open
// in the service until endLast gives it a result. The tests then compare coins, dialogs and log
// lines with a balance read beforehand, so they hold for whatever balance a new player starts
// with. The order matters: services and preferences go in before the menu is reached, except where
// a late service is the point, and endLast follows a tap that started a video.
constexpr int kReward = StaticStrings::rewardForVideoAd;

class AdsPhone : public appdev::AppDevice {
public:
    // The service as the browser has it: installed before the first menu,
    // which starts it.
    explicit AdsPhone(bool withAds = true) {
        // Installed under the VideoAds interface, which is how the app looks it up; the cast back
        // is valid because the object was made as HeadlessHouseAds on this same line.
        if (withAds) ads = &static_cast<HeadlessHouseAds&>(device.install<VideoAds>(std::make_shared<HeadlessHouseAds>()));
    }
    // False means either that the element was not found or that its click was refused.
    bool tap(const std::string& name) {
        Element* element = find(name);
        return element && element->click();
    }
    int coins() { return localPlayer().record.getCoins(); }
    // The wallet takes a difference, not a target: from 4000 coins, setCoins(0) changes it by
    // -4000.
    void setCoins(int coins) { localPlayer().wallet.change(Currency::Coins, coins - this->coins()); }
    int rewardedShown() {
        // Videos of other placements are left out, and without a service the count is 0, so the
        // case with no service can use the same check.
        int count = 0;
        if (ads)
            for (const HouseVideo& video : ads->played()) count += video.placement == placements::kRewardedVideo;
        return count;
    }

    // Stays null until a service is installed; only rewardedShown checks for that.
    HeadlessHouseAds* ads = nullptr;
};

TEST(RewardedVideo, FreeCoinsIsAButtonThatPlaysTheRewardedVideo) {
    AdsPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    Element* button = phone.find(menu::kFreeCoinsButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(button->text, "Free coins");
    ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
    ASSERT_EQ(phone.rewardedShown(), 1);
    EXPECT_TRUE(phone.ads->played().back().rewarded);
}

TEST(RewardedVideo, OnlyAVideoWatchedToItsEndPaysAndOnlyOnce) {
    struct Case {
        const char* what;
        std::vector<AdResult> results;  // the first as the service ends the video, the rest heard again
        int paid;
        const char* logged;
    };
    // The first result settles a video: a Finished after Skipped or Failed earns nothing.
    const Case cases[] = {
        {"watched to its end", {AdResult::Finished}, kReward, "coins paid"},
        {"closed early", {AdResult::Skipped}, 0, RewardedVideo::kSkippedLine},
        {"failed to play", {AdResult::Failed}, 0, "error: The ad failed to be shown."},
        {"its end heard twice", {AdResult::Finished, AdResult::Finished}, kReward, "pays nothing"},
        {"closed early, then an end heard", {AdResult::Skipped, AdResult::Finished}, 0, "pays nothing"},
        {"failed, then an end heard", {AdResult::Failed, AdResult::Finished}, 0, "pays nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsPhone phone;
        ASSERT_TRUE(phone.reachMenu());
        const int before = phone.coins();
        ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
        phone.ads->endLast(c.results[0]);
        // A result heard again, from the service and at the menu's handler
        // (as a network that calls back twice would deliver it).
        for (std::size_t i = 1; i < c.results.size(); ++i) {
            // Each repeat goes in by two routes, so "its end heard twice" offers Finished three
            // times in all and still expects one kReward.
            phone.ads->endLast(c.results[i]);
            MenuLink::current().menu->handleShowResult(c.results[i]);
        }
        phone.frame();
        EXPECT_EQ(phone.coins(), before + c.paid);
        EXPECT_EQ(phone.find(menu::kCoinsText)->text, std::to_string(before + c.paid)) << "the balance shows it";
        EXPECT_EQ(phone.shown(dialogs::kCoinsReward), c.paid != 0);
        if (c.paid) {
            EXPECT_EQ(phone.find(dialogs::kCoinsRewardCount)->text, std::to_string(kReward));
        }
        // Tells apart the cases that pay 0, which the balance alone cannot.
        EXPECT_TRUE(phone.device.log().contains(c.logged)) << c.logged;
    }
}

TEST(RewardedVideo, NothingPlaysOrPaysWhenNoVideoIsReady) {
    struct Case {
        const char* what;
        bool withAds;
        bool startedLate;  // installed after the menu started the services
        int tapsBefore;    // videos already asked for and still playing
    };
    const Case cases[] = {
        {"no video service", false, false, 0},
        {"a service never initialised", true, true, 0},
        {"a video still playing", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsPhone phone(c.withAds && !c.startedLate);
        ASSERT_TRUE(phone.reachMenu());
        if (c.startedLate)
            phone.ads = &static_cast<HeadlessHouseAds&>(phone.device.install<VideoAds>(std::make_shared<HeadlessHouseAds>()));
        // These videos are never ended, so the last one is still open when the next tap comes.
        for (int i = 0; i < c.tapsBefore; ++i) ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
        const int before = phone.coins();
        // The tap itself must succeed even here: the button stays clickable and only the video is
        // withheld.
        ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
        EXPECT_EQ(phone.rewardedShown(), c.tapsBefore);
        EXPECT_EQ(phone.coins(), before);
        EXPECT_FALSE(phone.shown(dialogs::kCoinsReward));
    }
}

TEST(RewardedVideo, StaysForAPlayerWhoRemovedAds) {
    AdsPhone phone;
    phone.device.prefs().setInt(std::string(PreferenceKeys::ADFree), 1);
    ASSERT_TRUE(phone.reachMenu());
    const int before = phone.coins();
    ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
    phone.ads->endLast(AdResult::Finished);
    EXPECT_EQ(phone.coins(), before + kReward);
}

TEST(RewardedVideo, AVideoWatchedToItsEndIsPaidAfterTheMenuHasGone) {
    AdsPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    const int before = phone.coins();
    ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
    phone.engine().loadScene(names::kLoginSplash);
    phone.frame();
    // Without this the test could pass with the menu still there to take the result.
    ASSERT_EQ(MenuLink::current().menu, nullptr);
    phone.ads->endLast(AdResult::Finished);
    EXPECT_EQ(phone.coins(), before + kReward);
}

TEST(RewardedVideo, APlayerAtZeroCoinsWatchesHisWayBackToATable) {
    AdsPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.setCoins(0);
    // Taken as the cheapest table, which relies on bidValues starting with its lowest fee.
    const int smallestFee = StaticStrings::bidValues[0];
    const auto startCheapestPractice = [&phone] {
        EXPECT_TRUE(phone.tap(menu::kOfflineButton));
        EXPECT_TRUE(phone.tap(menu::kTwoPlayerComputerButton));
        EXPECT_TRUE(phone.tap(names::setup::kStartButton));
    };
    startCheapestPractice();
    ASSERT_TRUE(phone.shown(dialogs::kNoCoins)) << "0 coins cover no fee";
    ASSERT_TRUE(phone.tap(dialogs::kNoCoinsOkButton));
    ASSERT_TRUE(phone.tap(names::setup::kCloseButton));

    int videos = 0;
    while (phone.coins() < smallestFee) {
        // Ends the loop if videos stop paying.
        ASSERT_LT(videos, 10);
        ASSERT_TRUE(phone.tap(menu::kFreeCoinsButton));
        phone.ads->endLast(AdResult::Finished);
        ASSERT_TRUE(phone.tap(menu::closeButton(dialogs::kCoinsReward)));
        ++videos;
    }
    // Division rounded up: with a fee of 100 and a reward of 30, (100 + 29) / 30 gives 4, as three
    // videos would bring only 90.
    EXPECT_EQ(videos, (smallestFee + kReward - 1) / kReward);
    startCheapestPractice();
    EXPECT_FALSE(phone.shown(dialogs::kNoCoins));
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kGameScene; }, 10));
    phone.frame();
    // The balance began at 0, so what remains shows the fee was taken exactly once: in that
    // example 4 * 30 - 100 = 20.
    EXPECT_EQ(phone.coins(), videos * kReward - smallestFee);
}

}  // namespace
}  // namespace parvanta
