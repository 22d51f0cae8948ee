// The house ads behind the video-ad interface: which placements are ready,
// one video at a time, each result heard once, and the banner written into
// the match screen's slot and taken out again.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/device.h"
#include "platform/house_ads.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

// Drives HeadlessHouseAds through start-up, showing, ending and the banner, and checks it by its
// callbacks, its played() list and the device's log. The fixture's members are destroyed in
// reverse order, so the ads and then the scope end while the device still exists. A placement is
// ready only after initialise has taken a valid game id, so the tests call that before they show
// anything; endLast then stands for the moment a video ends. The table of readiness cases builds
// its own service per row, so a video left playing in one row cannot block the next.
class HouseAdsTest : public ::testing::Test {
protected:
    Device device;
    Device::Scope scope{device};
    HeadlessHouseAds ads;
};

// The page reports a result by name; anything else is no result.
TEST(AdResultNames, EachResultIsReadBackFromItsNameAndNothingElseIs) {
    for (AdResult result : {AdResult::Finished, AdResult::Skipped, AdResult::Failed})
        EXPECT_EQ(adResultFromName(adResultName(result)), result);
    // The match is exact: a capital, a trailing space or a shortened word gives nullopt rather
    // than the nearest result.
    for (const char* other : {"", "Finished", "finished ", "done", "skip"})
        EXPECT_EQ(adResultFromName(other), std::nullopt) << other;
}

TEST_F(HouseAdsTest, TheConfiguredGameIdStartsTheService) {
    ads.initialise(std::string(StaticStrings::VideoAdsGameId), StaticStrings::videoAdsTestMode);
    EXPECT_TRUE(ads.initialised());
    EXPECT_TRUE(device.log().contains("house ads ready"));
}

TEST_F(HouseAdsTest, APlacementIsReadyOnlyWhenStartedKnownAndNothingPlays) {
    struct Case {
        const char* what;
        std::optional<std::string> gameId;  // unset: never initialised
        const char* placement;
        bool anotherPlays;
        bool ready;
    };
    const Case cases[] = {
        {"rewarded", "1234567", placements::kRewardedVideo, false, true},
        {"plain video", "1234567", placements::kVideo, false, true},
        {"not initialised", std::nullopt, placements::kVideo, false, false},
        {"game id too short", "123456", placements::kVideo, false, false},
        {"game id not digits", "12a4567", placements::kVideo, false, false},
        {"unknown placement", "1234567", "interstitial", false, false},
        {"another video plays", "1234567", placements::kRewardedVideo, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessHouseAds fresh;
        if (c.gameId) fresh.initialise(*c.gameId, false);
        // This first video is never ended, so it still plays when readiness is asked about. Its
        // callback is empty because only the second showing's result counts here.
        if (c.anotherPlays) fresh.show(placements::kVideo, {});
        EXPECT_EQ(fresh.isReady(c.placement), c.ready);

        // Shown all the same, a placement that is not ready fails at once.
        std::vector<AdResult> heard;
        // Counted after the optional first video: the row where another video plays starts at 1
        // and must stay at 1, while a ready row goes from 0 to 1.
        const std::size_t playedBefore = fresh.played().size();
        fresh.show(c.placement, [&heard](AdResult r) { heard.push_back(r); });
        if (c.ready) {
            EXPECT_TRUE(heard.empty()) << "it plays until it ends";
            EXPECT_EQ(fresh.played().size(), playedBefore + 1);
        } else {
            // The failure arrives before show returns, and just once.
            EXPECT_EQ(heard, std::vector<AdResult>{AdResult::Failed});
            EXPECT_EQ(fresh.played().size(), playedBefore);
        }
    }
}

TEST_F(HouseAdsTest, EachVideoIsHeardOnceHoweverOftenItEnds) {
    ads.initialise("1234567", true);
    for (AdResult result : {AdResult::Finished, AdResult::Skipped, AdResult::Failed}) {
        SCOPED_TRACE(std::string(adResultName(result)));
        std::vector<AdResult> heard;
        ads.show(placements::kRewardedVideo, [&heard](AdResult r) { heard.push_back(r); });
        ads.endLast(result);
        // A second end that got through would add an entry: after a skipped video, heard would be
        // Skipped and then Finished.
        ads.endLast(AdResult::Finished);
        EXPECT_EQ(heard, std::vector<AdResult>{result});
        EXPECT_FALSE(ads.playing());
        EXPECT_TRUE(ads.isReady(placements::kRewardedVideo)) << "the next one can play";
    }
    // A result for a showing that never was, or one long over.
    ads.ended(99, AdResult::Finished);
    ads.ended(0, AdResult::Finished);
    EXPECT_TRUE(device.log().contains("is dropped"));
}

TEST_F(HouseAdsTest, TheRewardedVideoIsLongerAndSaysWhetherItIsATest) {
    ads.initialise("1234567", true);
    ads.show(placements::kRewardedVideo, {});
    // Without this end the second show would fail at once, and played() would hold one entry
    // instead of two.
    ads.endLast(AdResult::Finished);
    ads.show(placements::kVideo, {});
    // An ASSERT, because the indexing below needs both entries. The plain video is still playing;
    // a video is listed from the moment it is shown.
    ASSERT_EQ(ads.played().size(), 2u);
    const HouseVideo& rewarded = ads.played()[0];
    const HouseVideo& plain = ads.played()[1];
    EXPECT_TRUE(rewarded.rewarded);
    EXPECT_FALSE(plain.rewarded);
    EXPECT_EQ(rewarded.seconds, HouseAds::kRewardedSeconds);
    EXPECT_EQ(plain.seconds, HouseAds::kVideoSeconds);
    EXPECT_TRUE(rewarded.testMode);
    EXPECT_NE(rewarded.showing, plain.showing);
}

TEST_F(HouseAdsTest, TheBannerFillsItsSlotUntilTakenOut) {
    Element& slot = device.engine().create("AdBanner", ElementKind::Text);
    // Switched off first, so that the slot can be active later only if showBanner made it so.
    slot.setActive(false);
    ads.showBanner(slot);
    EXPECT_FALSE(slot.activeSelf()) << "no banner before the service is initialised";
    EXPECT_EQ(ads.bannerSlot(), nullptr);

    ads.initialise("1234567", false);
    std::vector<std::string> shown;
    // One turn more than there are lines, so the last banner has to wrap. With three lines, four
    // banners are shown and the fourth equals the first.
    for (std::size_t match = 0; match < HouseAds::bannerLines().size() + 1; ++match) {
        ads.showBanner(slot);
        EXPECT_TRUE(slot.activeSelf());
        EXPECT_EQ(ads.bannerSlot(), &slot);
        EXPECT_TRUE(slot.text.starts_with("Ad \u00b7 ")) << "a banner says it is an ad";
        shown.push_back(slot.text);
        ads.hideBanner();
        EXPECT_FALSE(slot.activeSelf());
        EXPECT_TRUE(slot.text.empty());
        EXPECT_EQ(ads.bannerSlot(), nullptr);
    }
    // This needs at least two different lines; a list cut down to one would show the same text
    // twice and fail here.
    EXPECT_NE(shown[0], shown[1]) << "each match has the next line";
    EXPECT_EQ(shown.front(), shown.back()) << "and they come round again";
}

}  // namespace
}  // namespace parvanta
