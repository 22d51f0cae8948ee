/*
 * Builds the warning about unsaved progress and shows it once per device state, whatever reason
 * later calls bring.
 */
#include "player/progress_notice.h"

#include "platform/device.h"

namespace parvanta {
namespace {

// Whether this device has shown the notice.
struct ProgressNoticeShown {
    bool shown = false;
};

}  // namespace

std::string progressNotSavedText(const std::string& reason) {
    return "Your progress cannot be saved (" + reason + "); what you win now is lost when the game closes.";
}

void noticeProgressNotSaved(const std::string& reason) {
    Device& device = Device::current();
    ProgressNoticeShown& notice = device.state<ProgressNoticeShown>();
    // The flag lives in the current device's state, so another device would show its own notice.
    if (notice.shown) return;
    notice.shown = true;
    device.engine().showNotice(progressNotSavedText(reason));
}

}  // namespace parvanta
