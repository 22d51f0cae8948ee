/*
 * Turns the lobby's table into what a match works with. The setup is a snapshot: it is copied
 * field by field out of NextTable and the local player, so the table has to be filled in before it
 * is taken. The room is the live side, reading and changing the same NextTable each time it is
 * called and passing the match on to the online session. The wallet and the record are the local
 * player's own objects, handed out by reference.
 */
#include "app/match_setup_from_lobby.h"

#include "match/local_nick_name.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/realtime.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/wallet.h"

namespace parvanta {

MatchSetup matchSetupFromNextTable() {
    const NextTable& nextTable = NextTable::current();
    const auto* client = Device::current().find<RealtimeClient>();
    MatchSetup setup;
    setup.mode = nextTable.mode;
    setup.modeKnown = nextTable.masterModeKnown;
    setup.type = nextTable.type;
    setup.fee = nextTable.payoutCoins;
    // Either sign is enough, and a missing client leaves the decision to the table's flag.
    setup.offline = (client && client->offlineMode()) || nextTable.offLineActive;
    setup.roomOwner = nextTable.roomOwner;
    setup.requiredPlayers = nextTable.requiredPlayers;
    const LocalPlayer& me = LocalPlayer::current();
    // The local player goes in first and so has index 0 in the seats; the opponents follow.
    setup.seats.push_back({localNickName(), me.shownName, me.avatar});
    // The three opponent slots in order; "" is an empty slot.
    for (std::size_t i = 0; i < nextTable.opponentsIDs.size(); ++i) {
        // An empty slot is skipped, so later opponents move up. With IDs "a", "", "b" the seats
        // are the local player, a and b, while b's name and avatar are still read at index 2.
        if (nextTable.opponentsIDs[i].empty()) continue;
        setup.seats.push_back({nextTable.opponentsIDs[i], i < nextTable.opponentsNames.size() ? nextTable.opponentsNames[i] : "",
                               i < nextTable.opponentsAvatars.size() ? nextTable.opponentsAvatars[i] : ""});
    }
    setup.firstSeat = nextTable.firstPlayerInGame;
    setup.computerScript = {nextTable.botDiceValues, nextTable.botDelays};
    setup.turnSeconds = nextTable.playerTime;
    setup.timeoutEndsTurn = !nextTable.offlineMode;
    return setup;
}

namespace {

// The lobby's table as the running match sees it: the connection counts
// ReadyToPlay into it and the session locks the match's homes.
class LobbyMatchRoom final : public MatchRoom {
public:
    int readySeats() const override { return NextTable::current().readyPlayersCount; }
    void computerSeatReady() override { ++NextTable::current().readyPlayersCount; }
    void follow(HomeLocks* match) override {
        // With no session the call does nothing.
        if (OnlineSession* session = OnlineLinks::current().session) session->followMatch(match);
    }
    void matchLeft() override {
        NextTable& nextTable = NextTable::current();
        nextTable.roomOwner = false;
        nextTable.resetAllData();
    }
};

}  // namespace

// The room has no fields of its own; the count it reports is the table's, looked up anew at each
// call.
MatchRoom& lobbyMatchRoom() { return Device::current().state<LobbyMatchRoom>(); }

Wallet& lobbyWallet() { return LocalPlayer::current().wallet; }

MyPlayerData& lobbyRecord() { return LocalPlayer::current().record; }

}  // namespace parvanta
