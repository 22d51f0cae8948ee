#include "player/local_player.h"

#include "platform/device.h"

namespace parvanta {

LocalPlayer& LocalPlayer::of(Device& device) { return device.state<LocalPlayer>(); }

// Asked for many times a frame: the last device's answer is kept.
LocalPlayer& LocalPlayer::current() {
    thread_local std::uint64_t cachedSerial = 0;
    thread_local LocalPlayer* cached = nullptr;
    Device& device = Device::current();
    if (device.serial() != cachedSerial || !cached) {
        cached = &of(device);
        cachedSerial = device.serial();
    }
    return *cached;
}

void LocalPlayer::setAvatarProperty(const std::string& avatarIndex) {
    serviceProperties["AvatarIndex"] = avatarIndex;
    if (auto* client = Device::current().find<RealtimeClient>()) client->setLocalPlayerProperties(serviceProperties);
}

}  // namespace parvanta
