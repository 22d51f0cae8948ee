// Video advertising as the game uses it: a service that is initialised once
// with the game's configured id, says whether a placement (a kind of video)
// is ready, plays one with a result callback, and shows or removes the
// banner of the match screen in a slot the screen gives it.
//
// Results arrive on the main thread, between frames or within the call, at
// most once per show; a placement that is not ready fails at once. Whoever
// pays for a result guards against a second one all the same: an ad
// network's callbacks are not ours.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

class Element;

enum class AdResult { Finished, Skipped, Failed };

std::string_view adResultName(AdResult result);
// The result a name (as adResultName writes it) stands for; none for any
// other text.
std::optional<AdResult> adResultFromName(std::string_view name);

// The placements the game shows, by the names a network knows them by.
namespace placements {
inline constexpr const char* kRewardedVideo = "rewardedVideo";  // pays when watched to its end
inline constexpr const char* kVideo = "video";                  // the plain video, skippable
}  // namespace placements

class VideoAds {
public:
    using ResultCallback = std::function<void(AdResult)>;

    virtual ~VideoAds() = default;

    virtual void initialise(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    virtual void show(const std::string& placement, ResultCallback onResult) = 0;
    // The banner fills `slot` (an element of the screen: its place and
    // size) until hideBanner(), which the screen calls before the slot goes.
    virtual void showBanner(Element& slot) = 0;
    virtual void hideBanner() = 0;
};

// The current device's service; null on a device that shows no ads.
VideoAds* deviceVideoAds();

}  // namespace parvanta
