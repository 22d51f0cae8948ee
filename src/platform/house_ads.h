// The game's own ads: adverts for Parvanta itself (its modes, private rooms)
// that need no ad network and no download. This part decides what any ad
// network would: whether a placement is ready, one video at a time, each
// result delivered once, the banner written into its slot. Playing the
// video is the platform's: the browser draws it over the page (house_ads.js),
// a headless device records it and is told how it ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video_ads.h"

namespace parvanta {

// One video to play, as the player is given it.
struct HouseVideo {
    int showing = 0;  // names this show in the result
    std::string placement;
    bool rewarded = false;  // closing before the end forfeits the reward
    double seconds = 0;     // the countdown
    bool testMode = false;  // marked as a test ad
};

class HouseAds : public VideoAds {
public:
    static constexpr double kRewardedSeconds = 15;
    static constexpr double kVideoSeconds = 6;
    static constexpr std::size_t kGameIdDigits = 7;

    void initialise(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement, ResultCallback onResult) override;
    void showBanner(Element& slot) override;
    void hideBanner() override;

    // The video of `showing` ended with `result`: its callback hears it,
    // once. A result for any other showing (a second one, a stale one) is
    // logged and changes nothing.
    void ended(int showing, AdResult result);

    bool initialised() const { return initialised_; }
    bool playing() const { return playing_ != 0; }
    const Element* bannerSlot() const { return banner_; }
    // What the banner says, one line per match in turn.
    static const std::vector<std::string_view>& bannerLines();

protected:
    virtual void play(const HouseVideo& video) = 0;

private:
    bool initialised_ = false;
    bool testMode_ = false;
    int lastShowing_ = 0;
    int playing_ = 0;  // 0: none
    ResultCallback onResult_;
    Element* banner_ = nullptr;
    std::size_t bannersShown_ = 0;
};

// A headless device's house ads: a video plays until the test ends it.
class HeadlessHouseAds final : public HouseAds {
public:
    // Every video asked for, in order.
    const std::vector<HouseVideo>& played() const { return played_; }
    // The last video asked for ends (again, when it has ended already: as a
    // network that calls back twice).
    void endLast(AdResult result);

protected:
    void play(const HouseVideo& video) override { played_.push_back(video); }

private:
    std::vector<HouseVideo> played_;
};

}  // namespace parvanta
