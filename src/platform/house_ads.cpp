/*
 * Runs the life of a house ad from readiness check to result, leaving the playback to play() in a
 * derived class. show() gives each video a number, and ended() accepts a result only for the
 * number now playing, which is what keeps a callback from running twice. The banner is independent
 * of the videos and needs only a successful initialise().
 */
#include "platform/house_ads.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/element.h"
#include "platform/log.h"

namespace parvanta {
namespace {

bool isKnownPlacement(const std::string& placement) {
    return placement == placements::kRewardedVideo || placement == placements::kVideo;
}

bool isGameId(const std::string& id) {
    // The cast to unsigned char matters: isdigit is undefined for negative char values.
    return id.size() == HouseAds::kGameIdDigits &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

const std::vector<std::string_view>& HouseAds::bannerLines() {
    static const std::vector<std::string_view> lines = {
        "Ad \u00b7 Quick mode: your first pawn home wins the race",
        "Ad \u00b7 Master mode: two pawns on a square block the way",
        "Ad \u00b7 Private Room: share a six-digit code, play your friends",
        "Ad \u00b7 Classic mode: all four pawns home, no locks, no joints",
    };
    return lines;
}

// A malformed id leaves the earlier state as it was, so a service that is already initialised
// stays so.
void HouseAds::initialise(const std::string& gameId, bool testMode) {
    if (!isGameId(gameId)) {
        logError("Video ads: the game id \"" + gameId + "\" is not a " + std::to_string(kGameIdDigits) +
                 "-digit number; no ad will show");
        return;
    }
    initialised_ = true;
    testMode_ = testMode;
    logInfo(std::string("Video ads: house ads ready for game ") + gameId + (testMode ? " (test mode)" : ""));
}

bool HouseAds::isReady(const std::string& placement) const {
    return initialised_ && !playing() && isKnownPlacement(placement);
}

// When refused, onResult is called with Failed before show() returns.
void HouseAds::show(const std::string& placement, ResultCallback onResult) {
    if (!isReady(placement)) {
        logWarning("Video ads: \"" + placement + "\" is not ready (" +
                   (!initialised_ ? "not initialised" : playing() ? "another video plays" : "no such placement") + ")");
        if (onResult) onResult(AdResult::Failed);
        return;
    }
    // Number and callback are stored before play(), so a player that ends at once is matched
    // correctly. Numbers start at 1, as 0 means that nothing plays.
    playing_ = ++lastShowing_;
    onResult_ = std::move(onResult);
    const bool rewarded = placement == placements::kRewardedVideo;
    play(HouseVideo{playing_, placement, rewarded, rewarded ? kRewardedSeconds : kVideoSeconds, testMode_});
}

void HouseAds::ended(int showing, AdResult result) {
    // Zero is tested separately, because it would equal playing_ when no video is running.
    if (showing == 0 || showing != playing_) {
        logWarning("Video ads: a result (" + std::string(adResultName(result)) + ") for showing " +
                   std::to_string(showing) + ", which is not playing, is dropped");
        return;
    }
    // Cleared before the callback runs, since isReady() would otherwise refuse a video shown from
    // inside it.
    playing_ = 0;
    // Taken out first: the callback may show the next video.
    ResultCallback callback = std::move(onResult_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    onResult_ = nullptr;
    if (callback) callback(result);
}

void HouseAds::showBanner(Element& slot) {
    if (!initialised_) {
        logWarning("Video ads: no banner before the service is initialised");
        return;
    }
    hideBanner();
    const auto& lines = bannerLines();
    // The counter moves only when a banner is shown; with four lines the fifth banner repeats the
    // first.
    slot.text = std::string(lines[bannersShown_++ % lines.size()]);
    slot.setActive(true);
    banner_ = &slot;
}

// Does nothing when no banner is up. The slot is held by raw pointer, so it must outlive its
// banner.
void HouseAds::hideBanner() {
    if (!banner_) return;
    banner_->setActive(false);
    banner_->text.clear();
    banner_ = nullptr;
}

// The entry stays in played_, so a second call repeats the old number and ended() drops it.
void HeadlessHouseAds::endLast(AdResult result) {
    if (played_.empty()) {
        logWarning("Video ads: no video has played to end");
        return;
    }
    ended(played_.back().showing, result);
}

}  // namespace parvanta
