/*
 * Converts ad results to names and back, and finds the current device's ad service.
 */
#include "platform/video_ads.h"

#include "platform/device.h"

namespace parvanta {

std::string_view adResultName(AdResult result) {
    switch (result) {
        case AdResult::Finished: return "finished";
        case AdResult::Skipped: return "skipped";
        case AdResult::Failed: return "failed";
    }
    return "failed";
}

std::optional<AdResult> adResultFromName(std::string_view name) {
    // Comparing through adResultName keeps both directions in step; a new result must also join
    // this list.
    for (AdResult result : {AdResult::Finished, AdResult::Skipped, AdResult::Failed})
        if (adResultName(result) == name) return result;
    return std::nullopt;
}

VideoAds* deviceVideoAds() { return Device::current().find<VideoAds>(); }

}  // namespace parvanta
