#include "app/match_setup_from_lobby.h"

#include "match/local_nick_name.h"
#include "platform/device.h"
#include "platform/realtime.h"
#include "player/game_manager.h"
#include "player/local_player.h"
#include "player/wallet.h"

namespace parvanta {

MatchSetup matchSetupFromGameManager() {
    const GameManager& gm = GameManager::Instance();
    const auto* client = Device::current().find<RealtimeClient>();
    MatchSetup setup;
    setup.mode = gm.mode;
    setup.modeKnown = gm.masterModeKnown;
    setup.type = gm.type;
    setup.fee = gm.payoutCoins;
    setup.offline = (client && client->offlineMode()) || gm.offLineActive;
    setup.roomOwner = gm.roomOwner;
    setup.requiredPlayers = gm.requiredPlayers;
    const LocalPlayer& me = LocalPlayer::current();
    setup.seats.push_back({localNickName(), me.shownName, me.avatar});
    // The three opponent slots in order; "" is an empty slot.
    for (std::size_t i = 0; i < gm.opponentsIDs.size(); ++i) {
        if (gm.opponentsIDs[i].empty()) continue;
        setup.seats.push_back({gm.opponentsIDs[i], i < gm.opponentsNames.size() ? gm.opponentsNames[i] : "",
                               i < gm.opponentsAvatars.size() ? gm.opponentsAvatars[i] : ""});
    }
    setup.firstSeat = gm.firstPlayerInGame;
    setup.computerScript = {gm.botDiceValues, gm.botDelays};
    setup.turnSeconds = gm.playerTime;
    setup.timeoutEndsTurn = !gm.offlineMode;
    return setup;
}

Wallet& lobbyWallet() { return LocalPlayer::current().wallet; }

MyPlayerData& lobbyRecord() { return LocalPlayer::current().record; }

}  // namespace parvanta
