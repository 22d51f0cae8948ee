#include "app/match_start.h"

#include <string>

#include "app/menu_scene.h"
#include "app/scene_names.h"
#include "online/connection_manager.h"
#include "online/control_avatars.h"
#include "online/set_my_data.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/game_manager.h"

namespace parvanta {
namespace {

bool refuse(const std::string& why) {
    logWarning("The match against the computer does not start: " + why);
    return false;
}

}  // namespace

bool startOfflineMatch(MyGameMode mode, int seats, int fee) {
    Device& device = Device::current();
    Engine& engine = device.engine();
    GameManager& gm = GameManager::Instance();
    if (engine.activeScene() != names::kMenuScene) return refuse("not in the menu");
    if (seats < 2 || seats > 4) return refuse(std::to_string(seats) + " seats; a table has 2 to 4");
    if (fee < 0) return refuse("a negative fee");
    connectionManager* connection = gm.connManager;
    if (!connection) return refuse("there is no connection object");
    const Element* lobbyObject = engine.find(names::lobby::kController);
    SetMyData* opener = lobbyObject ? lobbyObject->get<SetMyData>() : nullptr;
    if (!opener || !gm.controlAvatars) return refuse("the menu has no lobby screen");
    const RealtimeClient* client = device.find<RealtimeClient>();
    if (client && client->inRoom()) return refuse("a room is already under way");
    if (gm.myPlayerData.GetCoins() < fee) {
        if (gm.noCoinsdialog) gm.noCoinsdialog->setActive(true);
        return refuse("the coins do not cover the fee of " + std::to_string(fee));
    }

    gm.offLineActive = true;
    gm.type = seats == 2 ? MyGameType::TwoPlayer : MyGameType::FourPlayer;
    gm.payoutCoins = fee;
    gm.mode = mode;
    opener->MatchPlayer();
    opener->setBackButton(true);
    // The lobby's reset sizes the table by its kind; a three-seat table is
    // a four-seat kind with one seat fewer.
    gm.requiredPlayers = seats;
    gm.controlAvatars->showOpponentSeats();
    connection->JoinRoomAndStartGame();
    return true;
}

}  // namespace parvanta
