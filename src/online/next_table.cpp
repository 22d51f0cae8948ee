#include "online/next_table.h"

#include "platform/device.h"

namespace parvanta {

NextTable& NextTable::current() { return Device::currentState<NextTable>(); }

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
