// Random-table matchmaking with computer fill, as one device sees it:
//
//   joinRoomAndStartGame -> wait for the lobby (0.05 s steps) -> join random
//     -> joined: waiting for players
//     -> join failed: wait for the lobby -> create a room with the script
//        ("bt") and the first seat ("fp") -> created, joined: waiting (master)
//   waiting for players -> table full (last PlayerJoined): StartGame
//                       -> bot timer (master) or StartWithBots (others): loadBots
//   loadBots: room closed; addBots 3 s later on the master, at once elsewhere;
//     every empty slot gets a computer player, each arrival counts
//   StartGame (master): room closed, startGameScene 3 s later: loads the match
//     and tells the others, or waits again when somebody left meanwhile.
//
// Only the master client runs the bot timer, decides the fill and starts the
// match; every device fills its own slots and counts its own arrivals. The
// timed steps are named ("StartGameWithBots", "AddBots", "startGameScene")
// and test the state they find, so a late one is harmless. Against the
// computer (offLineActive) the room exists on this device alone (offline
// mode) and the bot timer and the pauses between computer players are zero.
#include "online/matchmaker.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "player/scene_names.h"

namespace parvanta {
namespace {

const char* const kDefaultAvatar = "bs0";

std::string avatarIndexOf(const RealtimePlayer& player) {
    const auto it = player.properties.find("AvatarIndex");
    if (it == player.properties.end()) return {};
    if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
    return std::to_string(std::get<std::int32_t>(it->second));
}

bool validSlot(int index) { return index >= 0 && index < 3; }

}  // namespace

std::string Matchmaker::tableSignature(MyGameMode mode, MyGameType type, int fee) {
    return std::string(modeName(mode)) + typeName(type) + std::to_string(fee);
}

void Matchmaker::setComputerPictures(std::vector<Picture> proAvatars, Picture computerAvatar) {
    proAvatars_ = std::move(proAvatars);
    computerAvatar_ = std::move(computerAvatar);
}

RealtimeClient* Matchmaker::client() const {
    RealtimeClient* c = links_.client();
    if (!c) logError("Matchmaker: the device has no realtime client");
    return c;
}

bool Matchmaker::offline() const {
    const RealtimeClient* c = links_.client();
    return c && c->offlineMode();
}

bool Matchmaker::inMenu() const { return links_.timers.engine().activeScene() == names::kMenuScene; }

void Matchmaker::closeRoom() {
    if (RealtimeClient* c = client()) {
        c->setRoomOpen(false);
        c->setRoomVisible(false);
    }
}

// --- finding or making a room

void Matchmaker::joinRoomAndStartGame() {
    // Only the newest search may go on.
    cancelSearch();
    links_.requests.cancelAskingAgain();
    const NextTable& table = links_.table;
    if (table.offLineActive) playInLocalRoom();
    tryToJoinRandomRoom(PropertyTable{{"m", tableSignature(table.mode, table.type, table.payoutCoins)}});
}

// A match against the computer needs nobody else, so it is played in the
// room on this device: the service, lost or going meanwhile, touches nothing
// of it. The connection closes for its length; the menu makes it again.
void Matchmaker::playInLocalRoom() {
    RealtimeClient* c = client();
    if (!c || c->offlineMode()) return;
    logInfo("Against the computer: the match plays in the local room; the service connection waits for the menu");
    c->setOfflineMode(true);
}

void Matchmaker::cancelSearch() {
    links_.timers.cancelInvoke("TryToJoinRandomRoom");
    links_.timers.cancelInvoke("TryToCreateGameAfterFailedToJoinRandom");
}

void Matchmaker::tryToJoinRandomRoom(const PropertyTable& expected) {
    RealtimeClient* c = client();
    if (!c) return;
    links_.timers.cancelInvoke("TryToJoinRandomRoom");
    // Online too the join asks for the same signature, so that different
    // modes, sizes and fees never meet in one room.
    if (links_.atLobby() || c->offlineMode()) {
        RoomRequest request;
        request.kind = RoomRequest::Kind::JoinRandom;
        request.expected = expected;
        // A service still busy with the room just left refuses the request:
        // it is asked again, like the lobby is waited for.
        if (links_.requests.send(request)) return;
    }
    links_.timers.invoke("TryToJoinRandomRoom", kLobbyWaitStep, [this, expected] { tryToJoinRandomRoom(expected); });
}

void Matchmaker::joinRandomFailed() {
    const NextTable& table = links_.table;
    RoomOptions options;
    options.maxPlayers = table.requiredPlayers;
    options.isVisible = true;
    options.isOpen = true;
    options.playerTtlMs = 0;
    options.emptyRoomTtlMs = 0;
    options.lobbyProperties = {"m", "v"};
    options.customProperties = {
        {"m", tableSignature(table.mode, table.type, table.payoutCoins)},
        {"bt", links_.script.generate()},
        {"fp", static_cast<std::int32_t>(links_.random.range(0, table.requiredPlayers))},
    };
    tryToCreateRoom(options);
}

void Matchmaker::tryToCreateRoom(const RoomOptions& options) {
    RealtimeClient* c = client();
    if (!c) return;
    links_.timers.cancelInvoke("TryToCreateGameAfterFailedToJoinRandom");
    const bool atLobby = links_.atLobby();
    if (atLobby || c->offlineMode()) {
        RoomRequest request;
        request.kind = RoomRequest::Kind::Create;
        if (atLobby)
            request.options = options;  // and no name: the service names it
        else
            request.name = kOfflineRoomName;
        if (links_.requests.send(request)) return;  // refused while busy: asked again below
    }
    links_.timers.invoke("TryToCreateGameAfterFailedToJoinRandom", kLobbyWaitStep,
                         [this, options] { tryToCreateRoom(options); });
}

// --- in the room

void Matchmaker::roomCreated() {
    NextTable& table = links_.table;
    createdRoom_ = true;
    table.roomOwner = true;
    table.currentPlayersCount = 1;
    if (offline()) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (room)
        if (LobbyView* lobby = links_.lobby()) lobby->updateRoomId(room->name);
}

void Matchmaker::roomJoined(const RoomState& room) {
    NextTable& table = links_.table;
    table.firstPlayerInGame = 0;
    if (const PropertyValue* fp = room.property("fp")) {
        const auto* seat = std::get_if<std::int32_t>(fp);
        if (seat && *seat >= 0 && *seat < table.requiredPlayers)
            table.firstPlayerInGame = *seat;
        else
            logWarning("Room " + room.name + ": the first seat \"fp\" is not a seat of this table; seat 0 begins");
    }

    table.currentPlayersCount = 1;
    LobbyView* lobby = links_.lobby();
    if (!offline() && lobby) lobby->setCancelButton();

    if (room.playerCount() == 1) {
        table.roomOwner = true;
        waitForNewPlayer();
    } else if (room.playerCount() >= table.requiredPlayers) {
        closeRoom();
    }

    if (createdRoom_) return;
    // Copied: filling a slot reaches the lobby screen, which may start things.
    const std::vector<RealtimePlayer> players = room.players;
    for (const RealtimePlayer& player : players)
        if (!player.isLocal) seatOpponent(player);
}

void Matchmaker::playerEntered(const RealtimePlayer& player) {
    links_.timers.cancelInvoke("StartGameWithBots");
    if (!inMenu()) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (!room) return;
    if (room->playerCount() >= links_.table.requiredPlayers) closeRoom();
    if (LobbyView* lobby = links_.lobby()) lobby->allowPrivateStart(room->playerCount() > 1);
    seatOpponent(player);
}

void Matchmaker::seatOpponent(const RealtimePlayer& player) {
    const auto& ids = links_.table.opponentsIDs;
    // Seated twice, a member would play two seats of the match on this
    // device alone, and every other device would wait for them for ever.
    if (std::find(ids.begin(), ids.end(), player.nickName) != ids.end()) {
        logWarning("Actor " + std::to_string(player.actorNumber) + " (" + player.nickName +
                   ") arrives again while seated; the arrival is not counted twice");
        return;
    }
    if (std::find(ids.begin(), ids.end(), std::string()) == ids.end()) {
        logWarning("Actor " + std::to_string(player.actorNumber) + " (" + player.nickName +
                   ") arrives at a table with no free seat; he is not seated");
        return;
    }
    const int index = firstFreeSlot();
    links_.table.opponentsIDs[index] = player.nickName;
    fillOpponentSlot(index, avatarIndexOf(player), player.nickName);
}

void Matchmaker::playerLeft(const RealtimePlayer& player) {
    if (!inMenu()) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    NextTable& table = links_.table;
    if (room && room->playerCount() >= table.requiredPlayers) closeRoom();
    // Only rooms that keep inactive players (private ones) free the slot; a
    // player who left a random room for good keeps his place on the screen.
    if (!player.isInactive) return;
    for (int slot = 0; slot < 3; ++slot)
        if (!table.opponentsIDs[slot].empty() && table.opponentsIDs[slot] == player.nickName) {
            if (LobbyView* lobby = links_.lobby()) lobby->playerDisconnected(slot);
            return;
        }
}

void Matchmaker::roomLeft() {
    createdRoom_ = false;
    links_.table.roomOwner = false;
    // The search is over: nothing timed may fill or start a room we left.
    for (const char* step : {"StartGameWithBots", "AddBots", "AddBot", "startGameScene"})
        links_.timers.cancelInvoke(step);
    links_.table.resetAllData();
}

int Matchmaker::firstFreeSlot() const {
    for (int i = 0; i < 3; ++i)
        if (links_.table.opponentsIDs[i].empty()) return i;
    return 0;
}

void Matchmaker::fillOpponentSlot(int index, const std::string& avatarIndex, const std::string& id) {
    if (!validSlot(index)) return;
    NextTable& table = links_.table;
    table.opponentsNames[index] = id;
    // A player who arrives without an avatar key is shown with the first
    // free avatar rather than none.
    table.opponentsAvatars[index] = links_.record.getAvatarSprite(avatarIndex.empty() ? kDefaultAvatar : avatarIndex);
    if (LobbyView* lobby = links_.lobby()) lobby->playerJoined(index, id);
}

}  // namespace parvanta
