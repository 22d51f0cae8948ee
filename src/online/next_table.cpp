/*
 * Copies the table's current choices and filled slots into a MatchSetup, and puts the per-match
 * part of that state back to its starting values. The setup is a snapshot, so later writes to the
 * table don't reach it.
 */
#include "online/next_table.h"

#include "match/local_nick_name.h"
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

// Ownership is dropped here because resetAllData() leaves roomOwner as it was.
void NextTable::matchLeft() {
    roomOwner = false;
    resetAllData();
}

MatchSetup NextTable::matchSetup(const LocalPlayer& me, const RealtimeClient* client) const {
    MatchSetup setup;
    setup.mode = mode;
    setup.modeKnown = masterModeKnown;
    setup.type = type;
    setup.fee = payoutCoins;
    // With a null client, offLineActive alone decides.
    setup.offline = (client && client->offlineMode()) || offLineActive;
    setup.roomOwner = roomOwner;
    setup.requiredPlayers = requiredPlayers;
    setup.seats.push_back({localNickName(me, client), me.shownName, me.avatar});
    // The three opponent slots in order; "" is an empty slot.
    for (std::size_t i = 0; i < opponentsIDs.size(); ++i) {
        // Empty slots are skipped, so seats close up: ids "", "B", "C" give seats me, B, C, and B
        // sits at 1, not 2.
        if (opponentsIDs[i].empty()) continue;
        setup.seats.push_back({opponentsIDs[i], i < opponentsNames.size() ? opponentsNames[i] : "",
                               i < opponentsAvatars.size() ? opponentsAvatars[i] : ""});
    }
    setup.firstSeat = firstPlayerInGame;
    setup.computerScript = {botDiceValues, botDelays};
    setup.turnSeconds = playerTime;
    setup.timeoutEndsTurn = !offlineMode;
    return setup;
}

}  // namespace parvanta
