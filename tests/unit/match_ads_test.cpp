// The ads around a match on a headless phone with the whole app and the
// house ads: the banner in the match screen's slot, the video as the player
// leaves, and neither for a player who removed ads.
#include <gtest/gtest.h>

#include "app/menu_scene.h"
#include "match/match_banner.h"
#include "platform/house_ads.h"
#include "player/scene_names.h"
#include "player/static_strings.h"
#include "player/video_advert.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

namespace menu = names::menu;

// A phone with the whole app whose ad service is swapped for the headless house ads, so a test can
// ask which banner and videos were put up. Each test pass builds its own, so preferences and
// played videos don't carry over.
class AdsPhone : public appdev::AppDevice {
public:
    explicit AdsPhone(bool adsRemoved) {
        // The downcast holds because the object handed over on this very line is a
        // HeadlessHouseAds; another type here would need another cast.
        ads = &static_cast<HeadlessHouseAds&>(device.install<VideoAds>(std::make_shared<HeadlessHouseAds>()));
        // Set before the menu is reached, so the app finds the purchase already made. Without it
        // the key is left unwritten rather than set to 0.
        if (adsRemoved) device.prefs().setInt(std::string(PreferenceKeys::ADFree), 1);
    }
    // False when no element has that name as well as when the click is not taken, so callers
    // assert on it.
    bool tap(const std::string& name) {
        Element* element = find(name);
        return element && element->click();
    }
    // The chain stops at the first tap that fails, and false also means that the game scene did
    // not come up within the limit of 10.
    bool startPractice() {
        return reachMenu() && tap(menu::kOfflineButton) && tap(menu::kTwoPlayerComputerButton) &&
               tap(names::setup::kStartButton) && runUntil([this] { return scene() == names::kGameScene; }, 10);
    }
    int videosShown() {
        int count = 0;
        // The comparison adds 1 or 0, so videos of other placements, such as the rewarded one, are
        // left out.
        for (const HouseVideo& video : ads->played()) count += video.placement == placements::kVideo;
        return count;
    }

    HeadlessHouseAds* ads = nullptr;
};

TEST(MatchAds, TheBannerAndTheLeavingVideoShowUnlessAdsWereRemoved) {
    for (bool adsRemoved : {false, true}) {
        SCOPED_TRACE(adsRemoved ? "ads removed" : "with ads");
        AdsPhone phone(adsRemoved);
        ASSERT_TRUE(phone.startPractice());
        phone.frame();
        Element* slot = phone.find(MatchBanner::kSlotName);
        ASSERT_NE(slot, nullptr);
        // The slot element exists in both passes, as asserted above; what changes is whether it is
        // shown and whether the service holds it as its banner slot.
        EXPECT_EQ(phone.shown(MatchBanner::kSlotName), !adsRemoved);
        EXPECT_EQ(phone.ads->bannerSlot() == slot, !adsRemoved);
        if (!adsRemoved) {
            EXPECT_TRUE(slot->text.starts_with("Ad"));
        }

        // Both reads fall back to 1, so a key never written gives 1 here and must read 2 after the
        // match.
        const int gamesPlayed = phone.device.prefs().getInt(std::string(PreferenceKeys::GamesPlayed), 1);
        ASSERT_TRUE(phone.tap(names::kLeaveButton));
        ASSERT_TRUE(phone.tap(names::kLeaveConfirmButton));
        // No frame runs between the confirming tap and this count, so the video has to start
        // within the tap itself.
        EXPECT_EQ(phone.videosShown(), adsRemoved ? 0 : 1) << "the video comes as the player leaves";
        ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kMenuScene; }, 5));
        phone.frame();
        EXPECT_EQ(phone.ads->bannerSlot(), nullptr) << "the banner goes with the match";
        EXPECT_EQ(phone.device.prefs().getInt(std::string(PreferenceKeys::GamesPlayed), 1), gamesPlayed + 1);
        // With ads the video still playing keeps the rewarded one from being ready; with ads
        // removed nothing plays, so it is ready at once.
        EXPECT_TRUE(phone.ads->isReady(placements::kRewardedVideo) == adsRemoved)
            << "the leaving video plays over the menu until it ends";
        if (!adsRemoved) {
            phone.ads->endLast(AdResult::Skipped);
            EXPECT_TRUE(phone.ads->isReady(placements::kRewardedVideo));
        }
    }
}

TEST(MatchAds, TheVideoComesAtOnceOrASecondLater) {
    struct Case {
        const char* what;
        int ch;
        bool adsRemoved;
        int atOnce;
        int afterASecond;
    };
    const Case cases[] = {
        {"at once", 0, false, 1, 1},
        {"a second later", 1, false, 0, 1},
        {"any other value waits too", -3, false, 0, 1},
        {"ads removed, at once", 0, true, 0, 0},
        {"ads removed, later", 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsPhone phone(c.adsRemoved);
        // The menu has to be up before the shared advert is asked for.
        ASSERT_TRUE(phone.reachMenu());
        VideoAdvert* advert = VideoAdvert::shared();
        ASSERT_NE(advert, nullptr);
        advert->show(c.ch);
        EXPECT_EQ(phone.videosShown(), c.atOnce);
        // The two runs add up to 1.1 times the delay: the first check falls just before the video
        // is due, the second just after. For ch 0 the count must stay 1, so the delay adds no
        // second video.
        phone.run(VideoAdvert::kDelaySeconds * 0.9);
        EXPECT_EQ(phone.videosShown(), c.atOnce);
        phone.run(VideoAdvert::kDelaySeconds * 0.2);
        EXPECT_EQ(phone.videosShown(), c.afterASecond);
    }
}

TEST(MatchAds, TheServiceIsStartedOnceWithTheConfiguredGameId) {
    AdsPhone phone(false);
    ASSERT_TRUE(phone.startPractice());
    // Leaving the match brings the menu up a second time, which is what could start the service
    // again.
    ASSERT_TRUE(phone.tap(names::kLeaveButton));
    ASSERT_TRUE(phone.tap(names::kLeaveConfirmButton));
    ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kMenuScene; }, 5));
    EXPECT_TRUE(phone.ads->initialised());
    int starts = 0;
    for (const std::string& line : phone.device.log().lines())
        starts += line.find("house ads ready for game " + std::string(StaticStrings::VideoAdsGameId)) != std::string::npos;
    EXPECT_EQ(starts, 1) << "a second menu finds the kept object";
}

}  // namespace
}  // namespace parvanta
