#include "player/local_player.h"

#include "platform/device.h"

namespace parvanta {

LocalPlayer& LocalPlayer::of(Device& device) { return device.state<LocalPlayer>(); }

LocalPlayer& LocalPlayer::current() { return Device::currentState<LocalPlayer>(); }

void LocalPlayer::setAvatarProperty(const std::string& avatarIndex) {
    serviceProperties["AvatarIndex"] = avatarIndex;
    if (auto* client = Device::current().find<RealtimeClient>()) client->setLocalPlayerProperties(serviceProperties);
}

}  // namespace parvanta
