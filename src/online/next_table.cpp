#include "online/next_table.h"

#include "platform/device.h"

namespace parvanta {

// Asked for many times a frame: the last device's answer is kept.
NextTable& NextTable::current() {
    thread_local std::uint64_t cachedSerial = 0;
    thread_local NextTable* cached = nullptr;
    Device& device = Device::current();
    if (device.serial() != cachedSerial || !cached) {
        cached = &device.state<NextTable>();
        cachedSerial = device.serial();
    }
    return *cached;
}

void NextTable::resetAllData() {
    gameSceneStarted = false;
    readyPlayersCount = 1;
    currentPlayersCount = 0;
    offlineMode = false;
    opponentsIDs = std::vector<std::string>(3);
    opponentsNames = std::vector<std::string>(3);
    opponentsAvatars = std::vector<Picture>(3);
}

}  // namespace parvanta
