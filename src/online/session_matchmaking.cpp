// Random-table matchmaking with computer fill, as one device sees it:
//
//   JoinRoomAndStartGame -> wait for the lobby (0.05 s steps) -> join random
//     -> joined: waiting for players
//     -> join failed: wait for the lobby -> create a room with the script
//        ("bt") and the first seat ("fp") -> created, joined: waiting (master)
//   waiting for players -> table full (last PlayerJoined): StartGame
//                       -> bot timer (master) or StartWithBots (others): LoadBots
//   LoadBots: room closed; AddBots 3 s later on the master, at once elsewhere;
//     every empty slot gets a computer player, each arrival counts
//   StartGame (master): room closed, startGameScene 3 s later: loads the match
//     and tells the others, or waits again when somebody left meanwhile.
//
// Only the master client runs the bot timer, decides the fill and starts the
// match; every device fills its own slots and counts its own arrivals. The
// timed steps are named ("StartGameWithBots", "AddBots", "startGameScene")
// and test the state they find, so a late one is harmless. Against the
// computer (offLineActive) the bot timer and the pauses between computer
// players are zero; without network the room exists on this device alone.
#include <algorithm>

#include "player/scene_names.h"
#include "online/online_session.h"
#include "online/lobby_view.h"
#include "online/online_links.h"
#include "online/guest_identity.h"
#include "wire/match_codes.h"
#include "platform/device.h"
#include "platform/log.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "match/match_inbox.h"
#include "wire/number_text.h"
#include "player/static_strings.h"
#include "rules/seat_ids.h"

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

std::string OnlineSession::tableSignature(MyGameMode mode, MyGameType type, int fee) {
    return std::string(modeName(mode)) + typeName(type) + std::to_string(fee);
}

void OnlineSession::closeRoom() {
    if (RealtimeClient* c = client()) {
        c->setRoomOpen(false);
        c->setRoomVisible(false);
    }
}

// --- finding or making a room

void OnlineSession::joinRoomAndStartGame() {
    cancelRoomRequests();  // only the newest search may go on
    const NextTable& nextTable = NextTable::current();
    tryToJoinRandomRoom(PropertyTable{{"m", tableSignature(nextTable.mode, nextTable.type, nextTable.payoutCoins)}});
}

void OnlineSession::tryToJoinRandomRoom(const PropertyTable& expected) {
    RealtimeClient* c = client();
    if (!c) return;
    cancelInvoke("TryToJoinRandomRoom");
    // Online too the join asks for the same signature, so that different
    // modes, sizes and fees never meet in one room.
    if ((isInLobby && isInMaster) || c->offlineMode()) {
        RoomRequest request;
        request.kind = RoomRequest::Kind::JoinRandom;
        request.expected = expected;
        // A service still busy with the room just left refuses the request:
        // it is asked again, like the lobby is waited for.
        if (requests_.send(request)) return;
    }
    invoke("TryToJoinRandomRoom", kLobbyWaitStep, [this, expected] { tryToJoinRandomRoom(expected); });
}

void OnlineSession::onJoinRandomFailed(short code, const std::string&) {
    if (requests_.retryUnderNewName(code)) return;
    NextTable& nextTable = NextTable::current();
    RoomOptions options;
    options.maxPlayers = nextTable.requiredPlayers;
    options.isVisible = true;
    options.isOpen = true;
    options.playerTtlMs = 0;
    options.emptyRoomTtlMs = 0;
    options.lobbyProperties = {"m", "v"};
    options.customProperties = {
        {"m", tableSignature(nextTable.mode, nextTable.type, nextTable.payoutCoins)},
        {"bt", generateBotMoves()},
        {"fp", static_cast<std::int32_t>(Device::current().random().range(0, nextTable.requiredPlayers))},
    };
    tryToCreateGameAfterFailedToJoinRandom(options);
}

void OnlineSession::tryToCreateGameAfterFailedToJoinRandom(const RoomOptions& options) {
    RealtimeClient* c = client();
    if (!c) return;
    cancelInvoke("TryToCreateGameAfterFailedToJoinRandom");
    const bool atLobby = isInLobby && isInMaster;
    if (atLobby || c->offlineMode()) {
        RoomRequest request;
        request.kind = RoomRequest::Kind::Create;
        if (atLobby)
            request.options = options;  // and no name: the service names it
        else
            request.name = kOfflineRoomName;
        if (requests_.send(request)) return;  // refused while busy: asked again below
    }
    invoke("TryToCreateGameAfterFailedToJoinRandom", kLobbyWaitStep,
           [this, options] { tryToCreateGameAfterFailedToJoinRandom(options); });
}

// --- in the room

void OnlineSession::onCreatedRoom() {
    NextTable& nextTable = NextTable::current();
    roomOwner = true;
    nextTable.roomOwner = true;
    nextTable.currentPlayersCount = 1;
    if (offline()) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (room)
        if (LobbyView* lobby = lobbyScreen()) lobby->updateRoomId(room->name);
}

void OnlineSession::onJoinedRoom() {
    // The request was answered: a later refusal is not about it.
    requests_.answered();
    if (!inScene(names::kMenuScene)) return;
    RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (!room) return;
    NextTable& nextTable = NextTable::current();
    if (!guestCoversPrivateFee(*room)) return;

    if (!takeRoomScript(*room)) return;

    nextTable.firstPlayerInGame = 0;
    if (const PropertyValue* fp = room->property("fp")) {
        const auto* seat = std::get_if<std::int32_t>(fp);
        if (seat && *seat >= 0 && *seat < nextTable.requiredPlayers)
            nextTable.firstPlayerInGame = *seat;
        else
            logWarning("Room " + room->name + ": the first seat \"fp\" is not a seat of this table; seat 0 begins");
    }

    nextTable.currentPlayersCount = 1;
    LobbyView* lobby = lobbyScreen();
    if (!c->offlineMode() && lobby) lobby->setCancelButton();

    if (room->playerCount() == 1) {
        nextTable.roomOwner = true;
        waitForNewPlayer();
    } else if (room->playerCount() >= nextTable.requiredPlayers) {
        closeRoom();
    }

    if (roomOwner) return;
    // Copied: filling a slot reaches the lobby screen, which may start things.
    const std::vector<RealtimePlayer> players = room->players;
    for (const RealtimePlayer& player : players)
        if (!player.isLocal) seatOpponent(player);
}

void OnlineSession::onPlayerEnteredRoom(const RealtimePlayer& player) {
    cancelInvoke("StartGameWithBots");
    if (!inScene(names::kMenuScene)) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    if (!room) return;
    NextTable& nextTable = NextTable::current();
    if (room->playerCount() >= nextTable.requiredPlayers) closeRoom();
    LobbyView* lobby = lobbyScreen();
    if (lobby) lobby->allowPrivateStart(room->playerCount() > 1);
    seatOpponent(player);
}

void OnlineSession::seatOpponent(const RealtimePlayer& player) {
    NextTable& nextTable = NextTable::current();
    const auto& ids = nextTable.opponentsIDs;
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
    const int index = getFirstFreeSlot();
    nextTable.opponentsIDs[index] = player.nickName;
    fillOpponentSlot(index, avatarIndexOf(player), player.nickName);
}

void OnlineSession::onPlayerLeftRoom(const RealtimePlayer& player) {
    if (!inScene(names::kMenuScene)) return;
    const RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    NextTable& nextTable = NextTable::current();
    if (room && room->playerCount() >= nextTable.requiredPlayers) closeRoom();
    // Only rooms that keep inactive players (private ones) free the slot; a
    // player who left a random room for good keeps his place on the screen.
    if (!player.isInactive) return;
    for (int slot = 0; slot < 3; ++slot)
        if (!nextTable.opponentsIDs[slot].empty() && nextTable.opponentsIDs[slot] == player.nickName) {
            if (LobbyView* lobby = lobbyScreen()) lobby->playerDisconnected(slot);
            return;
        }
}

void OnlineSession::onLeftRoom() {
    NextTable& nextTable = NextTable::current();
    roomOwner = false;
    nextTable.roomOwner = false;
    // The search is over: nothing timed may fill or start a room we left.
    cancelInvoke("StartGameWithBots");
    cancelInvoke("AddBots");
    cancelInvoke("AddBot");
    cancelInvoke("startGameScene");
    nextTable.resetAllData();
}

int OnlineSession::getFirstFreeSlot() const {
    const NextTable& nextTable = NextTable::current();
    for (int i = 0; i < 3; ++i)
        if (nextTable.opponentsIDs[i].empty()) return i;
    return 0;
}

void OnlineSession::fillOpponentSlot(int index, const std::string& avatarIndex, const std::string& id) {
    if (!validSlot(index)) return;
    NextTable& nextTable = NextTable::current();
    nextTable.opponentsNames[index] = id;
    // A player who arrives without an avatar key is shown with the first
    // free avatar rather than none.
    nextTable.opponentsAvatars[index] = LocalPlayer::current().record.getAvatarSprite(avatarIndex.empty() ? kDefaultAvatar : avatarIndex);
    if (LobbyView* lobby = lobbyScreen()) lobby->playerJoined(index, id);
}

// --- computer fill

void OnlineSession::waitForNewPlayer() {
    const RealtimeClient* c = client();
    const NextTable& nextTable = NextTable::current();
    if (!c || !c->isMasterClient() || nextTable.type == MyGameType::Private) return;
    cancelInvoke("StartGameWithBots");
    const double wait = nextTable.offLineActive ? 0.0 : StaticStrings::WaitTimeUntilStartWithBots;
    invoke("StartGameWithBots", wait, [this] { startGameWithBots(); });
}

void OnlineSession::startGameWithBots() {
    const RealtimeClient* c = client();
    if (!c || !c->isMasterClient()) return;
    const RoomState* room = c->currentRoom();
    if (room && room->playerCount() < NextTable::current().requiredPlayers) loadBots();
}

void OnlineSession::loadBots() {
    closeRoom();
    const RealtimeClient* c = client();
    if (c && c->isMasterClient())
        invoke("AddBots", kBotFillDelay, [this] { addBots(); });
    else
        addBots();
}

void OnlineSession::addBots() {
    RealtimeClient* c = client();
    const RoomState* room = c ? c->currentRoom() : nullptr;
    const NextTable& nextTable = NextTable::current();
    if (!room || room->playerCount() >= nextTable.requiredPlayers) return;
    if (c->isMasterClient()) c->raiseEvent(code(RoomEventCode::StartWithBots), {}, true);
    for (int i = 0; i <= nextTable.requiredPlayers - 2 && i < 3; ++i)
        if (nextTable.opponentsIDs[i].empty()) addBot(i);
}

void OnlineSession::addBot(int i) {
    if (!validSlot(i)) return;
    NextTable& nextTable = NextTable::current();
    RandomSource& random = Device::current().random();
    const bool againstComputer = offline() || nextTable.offLineActive;
    // Online the computer players arrive one after another, as people would.
    const double wait = againstComputer ? 0.0 : i + random.rangeInclusive(0.0f, 0.9f);
    Picture picture = computerAvatarSprite;
    if (!againstComputer && proAvatarSprites.size() >= 2)
        picture = proAvatarSprites[static_cast<std::size_t>(random.range(0, static_cast<int>(proAvatarSprites.size()) - 1))];
    invoke("AddBot", wait, [this, i, picture] {
        NextTable& state = NextTable::current();
        const RealtimeClient* c = client();
        if (!c || !c->inRoom()) return;  // the search was given up meanwhile
        if (!state.opponentsIDs[i].empty()) {
            logWarning("Slot " + std::to_string(i) + " was taken before its computer player arrived");
            return;
        }
        const std::string id = computerSeatId(i);
        state.opponentsAvatars[i] = picture;
        state.opponentsIDs[i] = id;
        state.opponentsNames[i] = newBotName(Device::current().random());
        if (LobbyView* lobby = lobbyScreen()) lobby->playerJoined(i, id);
    });
}

// --- starting the match

void OnlineSession::startGame() {
    closeRoom();
    cancelInvoke("StartGameWithBots");
    // A second start request does not start a second count-down.
    if (!isInvoking("startGameScene")) invoke("startGameScene", kStartDelay, [this] { startGameScene(); });
}

void OnlineSession::startGameScene() {
    RealtimeClient* c = client();
    const NextTable& nextTable = NextTable::current();
    const bool privateTable = nextTable.type == MyGameType::Private;
    if (nextTable.currentPlayersCount >= nextTable.requiredPlayers || privateTable) {
        loadGameScene();
        if (c) c->raiseEvent(code(privateTable ? RoomEventCode::BeginPrivateGame : RoomEventCode::StartGame), {}, true);
    } else if (c && c->isMasterClient()) {
        waitForNewPlayer();  // somebody left during the count-down
    }
}

void OnlineSession::loadGameScene() {
    NextTable& nextTable = NextTable::current();
    if (nextTable.gameSceneStarted) return;
    Device::current().state<MatchInbox>().openForMatch();
    showReconnecting(false);  // a match against the computer needs no service
    engine().loadScene(names::kGameScene);
    nextTable.gameSceneStarted = true;
}

}  // namespace parvanta
