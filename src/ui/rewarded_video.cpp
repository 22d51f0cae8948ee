/*
 * Runs one ad at a time: offer() starts it and sets waiting_, and handleShowResult() clears the
 * flag and pays only for a finished video.
 */
#include "ui/rewarded_video.h"

#include <string>

#include "platform/log.h"
#include "player/static_strings.h"
#include "player/wallet.h"

namespace parvanta {

bool RewardedVideo::offer() {
    if (waiting_) {
        logInfo("Rewarded video: one is playing already");
        return false;
    }
    VideoAds* ads = deviceVideoAds();
    if (!ads || !ads->isReady(placements::kRewardedVideo)) {
        logInfo("Rewarded video: none is ready; nothing happens");
        return false;
    }
    // Set first: a service may answer within the call.
    waiting_ = true;
    // The callback's shared pointer keeps this object alive until the result comes, so the object
    // must itself be owned by a shared_ptr, or shared_from_this throws.
    ads->show(placements::kRewardedVideo, [self = shared_from_this()](AdResult result) { self->handleShowResult(result); });
    return true;
}

void RewardedVideo::handleShowResult(AdResult result) {
    if (!waiting_) {
        logWarning("Rewarded video: a result (" + std::string(adResultName(result)) +
                   ") with no video of ours playing pays nothing");
        return;
    }
    // Cleared before paying, so a second result for the same video stops at the check above.
    waiting_ = false;
    switch (result) {
        case AdResult::Finished: pay(); return;
        case AdResult::Skipped: logInfo(kSkippedLine); return;
        case AdResult::Failed: logError(kFailedLine); return;
    }
}

void RewardedVideo::pay() {
    const int reward = StaticStrings::rewardForVideoAd;
    if (rewardCountText) rewardCountText->text = std::to_string(reward);
    if (rewardDialog) rewardDialog->setActive(true);
    wallet_.change(Currency::Coins, reward);
    logInfo("Rewarded video: watched to its end; " + std::to_string(reward) + " coins paid");
}

void RewardedVideo::detachScreen() {
    rewardDialog = nullptr;
    rewardCountText = nullptr;
}

}  // namespace parvanta
