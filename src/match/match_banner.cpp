/*
 * Asks the device's ad service for a banner when the slot wakes and hides it when the slot is
 * destroyed.
 */
#include "match/match_banner.h"

#include "platform/element.h"
#include "platform/log.h"
#include "platform/video_ads.h"
#include "player/video_advert.h"

namespace parvanta {

void MatchBanner::awake() {
    element().setActive(false);
    if (VideoAdvert::adsRemoved()) {
        logInfo("Match banner: the player removed ads; the slot stays empty");
        return;
    }
    VideoAds* ads = deviceVideoAds();
    if (!ads) return;
    ads->showBanner(element());
    requested_ = true;
}

void MatchBanner::onDestroy() {
    // Without a request from this slot there is nothing to hide, and clearing the flag keeps a
    // second call from hiding again.
    if (!requested_) return;
    requested_ = false;
    if (VideoAds* ads = deviceVideoAds()) ads->hideBanner();
}

}  // namespace parvanta
