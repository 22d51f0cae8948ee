#include "player/local_player.h"

#include "platform/device.h"

namespace parvanta {

LocalPlayer& LocalPlayer::of(Device& device) { return device.state<LocalPlayer>(); }

LocalPlayer& LocalPlayer::current() { return Device::currentState<LocalPlayer>(); }

void LocalPlayer::setAvatarProperty(const std::string& avatarIndex) {
    serviceProperties["AvatarIndex"] = avatarIndex;
    if (auto* client = Device::current().find<RealtimeClient>()) client->setLocalPlayerProperties(serviceProperties);
}

void LocalPlayer::adoptRecord(std::shared_ptr<StringDictionary> data) {
    record = MyPlayerData(std::move(data));
    const std::string index = record.getAvatarIndex();
    // "fb" named the picture of a social login, which this system has not:
    // such a record is shown with no picture.
    avatar = index == "fb" ? Picture{} : record.getAvatarSprite(index);
    shownName = record.getPlayerName();
}

}  // namespace parvanta
