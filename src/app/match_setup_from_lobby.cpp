#include "app/match_setup_from_lobby.h"

#include "match/local_nick_name.h"
#include "online/online_links.h"
#include "online/online_session.h"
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

namespace {

// The lobby's table as the running match sees it: the connection counts
// ReadyToPlay into it and the session locks the match's homes.
class LobbyMatchRoom final : public MatchRoom {
public:
    int readySeats() const override { return GameManager::Instance().readyPlayersCount; }
    void computerSeatReady() override { ++GameManager::Instance().readyPlayersCount; }
    void follow(HomeLocks* match) override {
        if (OnlineSession* session = OnlineLinks::current().session) session->followMatch(match);
    }
    void matchLeft() override {
        GameManager& gm = GameManager::Instance();
        gm.roomOwner = false;
        gm.resetAllData();
    }
};

}  // namespace

MatchRoom& lobbyMatchRoom() { return Device::current().state<LobbyMatchRoom>(); }

Wallet& lobbyWallet() { return LocalPlayer::current().wallet; }

MyPlayerData& lobbyRecord() { return LocalPlayer::current().record; }

}  // namespace parvanta
