// The menu's rewarded video. Free coins plays the placement "rewardedVideo"
// when the device's video-ad service has it ready; a video watched to its
// end pays rewardForVideoAd coins through the wallet and shows the
// coins-reward dialog with the amount; a video closed early or one that
// failed pays nothing. A video pays at most once, however often its result
// is heard, and a result with no video of ours playing pays nothing.
//
// While a video plays the service's callback holds this object, so a video
// watched to its end is paid even when the menu has gone meanwhile (then
// without the dialog, which went with the menu).
#pragma once

#include <memory>

#include "platform/element.h"
#include "platform/video_ads.h"

namespace parvanta {

class Wallet;

class RewardedVideo : public std::enable_shared_from_this<RewardedVideo> {
public:
    explicit RewardedVideo(Wallet& wallet) : wallet_(wallet) {}

    static constexpr const char* kSkippedLine = "The ad was skipped before reaching the end.";
    static constexpr const char* kFailedLine = "The ad failed to be shown.";

    // The menu's coins-reward dialog and its amount; cleared by the menu as
    // it goes.
    Element* rewardDialog = nullptr;
    Element* rewardCountText = nullptr;

    // Plays a video when one is ready and none of ours plays; returns
    // whether one started.
    bool offer();
    void handleShowResult(AdResult result);
    void detachScreen();
    bool waiting() const { return waiting_; }

private:
    void pay();

    Wallet& wallet_;
    bool waiting_ = false;
};

}  // namespace parvanta
