// The plain video advertisement (placement "video"), which the player sees
// on leaving a match, and the player's choice to remove ads. It lives on a
// kept object made with the first menu: it initialises the device's
// video-ad service then, and it is still there when the match that asks
// for its video has gone.
//
// A player who bought the removal of ads ("ADFree" = 1) sees neither this
// video nor the match's banner; the rewarded video, which he asks for
// himself, stays.
#pragma once

#include "platform/behaviour.h"

namespace parvanta {

class VideoAdvert : public Behaviour {
public:
    static constexpr const char* kObjectName = "VideoAdvert";
    static constexpr double kDelaySeconds = 1;

    VideoAdvert() { skipFrames(); }

    // The device's instance, or null before the first menu was built.
    static VideoAdvert* shared();
    // Makes the kept object on the current device unless it exists.
    static void ensureOn(Engine& engine);
    static bool adsRemoved();

    void awake() override;
    void onDestroy() override;

    // ch 0: the video now, when the service has it ready; any other value:
    // the same one second later.
    void show(int ch);

private:
    void showWhenReady();
};

}  // namespace parvanta
