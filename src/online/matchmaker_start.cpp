// The computer fill and the start of the match, as matchmaker.cpp's state
// machine reaches them. Online the computer players arrive one after another,
// as people would; against the computer they sit down at once.
#include "online/guest_identity.h"
#include "online/matchmaker.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "player/scene_names.h"
#include "player/static_strings.h"
#include "rules/seat_ids.h"
#include "wire/match_codes.h"

namespace parvanta {

// --- computer fill

void Matchmaker::waitForNewPlayer() {
    const RealtimeClient* c = client();
    const NextTable& table = links_.table;
    // Only the master client schedules the fill, so a room gets one such timer and not one per
    // member. A private table never gets computer players this way.
    if (!c || !c->isMasterClient() || table.type == MyGameType::Private) return;
    // Cancelling first makes every call restart the wait from zero, so a fill scheduled earlier
    // cannot fire in the middle of the new wait.
    links_.timers.cancelInvoke("StartGameWithBots");
    const double wait = table.offLineActive ? 0.0 : StaticStrings::WaitTimeUntilStartWithBots;
    links_.timers.invoke("StartGameWithBots", wait, [this] { startGameWithBots(); });
}

void Matchmaker::startGameWithBots() {
    const RealtimeClient* c = client();
    // Checked again when the timer fires: during the wait the room may have been left, filled up,
    // or passed to another master.
    if (!c || !c->isMasterClient()) return;
    const RoomState* room = c->currentRoom();
    if (room && room->playerCount() < links_.table.requiredPlayers) loadBots();
}

void Matchmaker::loadBots() {
    closeRoom();
    const RealtimeClient* c = client();
    if (c && c->isMasterClient())
        links_.timers.invoke("AddBots", kBotFillDelay, [this] { addBots(); });
    else
        addBots();
}

void Matchmaker::addBots() {
    RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    const NextTable& table = links_.table;
    if (!room || room->playerCount() >= table.requiredPlayers) return;
    if (c->isMasterClient()) c->raiseEvent(code(RoomEventCode::StartWithBots), {}, true);
    // The local player takes one seat, so requiredPlayers - 1 opponent slots are looked at: a
    // table for two gives only i = 0, a table for four gives 0, 1 and 2. An empty id marks a free
    // slot; people already seated keep theirs.
    for (int i = 0; i <= table.requiredPlayers - 2 && i < 3; ++i)
        if (table.opponentsIDs[i].empty()) addBot(i);
}

void Matchmaker::addBot(int i) {
    if (i < 0 || i >= 3) return;
    RandomSource& random = links_.random;
    const bool againstComputer = offline() || links_.table.offLineActive;
    // Online, slot 0 arrives after 0 to 0.9 s, slot 1 after 1 to 1.9 s and slot 2 after 2 to 2.9
    // s, so arrivals are staggered and keep slot order.
    const double wait = againstComputer ? 0.0 : i + random.rangeInclusive(0.0f, 0.9f);
    Picture picture = computerAvatar_;
    if (!againstComputer && proAvatars_.size() >= 2)
        picture = proAvatars_[static_cast<std::size_t>(random.range(0, static_cast<int>(proAvatars_.size()) - 1))];
    links_.timers.invoke("AddBot", wait, [this, i, picture] {
        NextTable& table = links_.table;
        const RealtimeClient* c = client();
        if (!c || !c->inRoom()) return;  // the search was given up meanwhile
        // A person may have taken the slot since the timer was set; overwriting the id here would
        // put two players on one seat.
        if (!table.opponentsIDs[i].empty()) {
            logWarning("Slot " + std::to_string(i) + " was taken before its computer player arrived");
            return;
        }
        const std::string id = computerSeatId(i);
        table.opponentsAvatars[i] = picture;
        table.opponentsIDs[i] = id;
        table.opponentsNames[i] = newBotName(links_.random);
        // The slot is filled in completely before the lobby hears of it, so a view that reads the
        // table finds the picture, id and name in place.
        if (LobbyView* lobby = links_.lobby()) lobby->playerJoined(i, id);
    });
}

// --- starting the match

void Matchmaker::startGame() {
    closeRoom();
    // Without this, the pending fill could still add computer players during the count-down.
    links_.timers.cancelInvoke("StartGameWithBots");
    // A second start request does not start a second count-down.
    if (!links_.timers.isInvoking("startGameScene"))
        links_.timers.invoke("startGameScene", kStartDelay, [this] { startGameScene(); });
}

void Matchmaker::startGameScene() {
    RealtimeClient* c = client();
    const NextTable& table = links_.table;
    const bool privateTable = table.type == MyGameType::Private;
    // The count is taken again after the count-down, since somebody may have left. A private table
    // starts with whoever is there.
    if (table.currentPlayersCount >= table.requiredPlayers || privateTable) {
        loadGameScene();
        if (c) c->raiseEvent(code(privateTable ? RoomEventCode::BeginPrivateGame : RoomEventCode::StartGame), {}, true);
    } else if (c && c->isMasterClient()) {
        waitForNewPlayer();  // somebody left during the count-down
    }
}

void Matchmaker::loadGameScene() {
    NextTable& table = links_.table;
    // Makes a repeated start harmless: the inbox, the hook and the scene load run once until the
    // flag is cleared.
    if (table.gameSceneStarted) return;
    links_.inbox.openForMatch();
    if (links_.matchSceneLoads) links_.matchSceneLoads();
    links_.timers.engine().loadScene(names::kGameScene);
    table.gameSceneStarted = true;
}

}  // namespace parvanta
