/*
 * Shows the plain video advertisement through the device's video-ad service. awake publishes the
 * instance in per-device state and initialises the service; a later show reaches showWhenReady at
 * once or after a delay. A request that finds ads removed, no service or no ready video is logged
 * and dropped, not kept for later.
 */
#include "player/video_advert.h"

#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/video_ads.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

struct VideoAdvertLink {
    VideoAdvert* advert = nullptr;
};

VideoAdvertLink& link() { return Device::current().state<VideoAdvertLink>(); }

}  // namespace

VideoAdvert* VideoAdvert::shared() { return link().advert; }

// Safe to repeat: the lookup by kObjectName makes a second call do nothing.
void VideoAdvert::ensureOn(Engine& engine) {
    if (engine.find(kObjectName)) return;
    Element& holder = engine.create(kObjectName);
    holder.add<VideoAdvert>();
    engine.dontDestroyOnLoad(holder);
}

bool VideoAdvert::adsRemoved() {
    return Device::current().prefs().getInt(std::string(PreferenceKeys::ADFree)) == 1;
}

void VideoAdvert::awake() {
    link().advert = this;
    if (VideoAds* ads = deviceVideoAds()) ads->initialise(std::string(StaticStrings::VideoAdsGameId), StaticStrings::videoAdsTestMode);
    else logInfo("Video ads: this device has no video-ad service");
}

void VideoAdvert::onDestroy() {
    // The comparison keeps a late destruction from clearing a link that already points to another
    // instance.
    if (link().advert == this) link().advert = nullptr;
}

void VideoAdvert::show(int ch) {
    // The removal and readiness checks run when the delay ends, so they judge the state at that
    // moment and not at the request.
    if (ch == 0) showWhenReady();
    else after(kDelaySeconds, [this] { showWhenReady(); });
}

void VideoAdvert::showWhenReady() {
    if (adsRemoved()) {
        logInfo("Video ads: the player removed ads; no video");
        return;
    }
    VideoAds* ads = deviceVideoAds();
    if (!ads || !ads->isReady(placements::kVideo)) {
        logInfo("Video ads: no video is ready; none shown");
        return;
    }
    // The callback captures nothing, so it does not depend on this object still existing when the
    // video ends.
    ads->show(placements::kVideo, [](AdResult result) {
        logInfo("Video ads: the video ended: " + std::string(adResultName(result)));
    });
}

}  // namespace parvanta
