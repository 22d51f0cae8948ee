// Private tables as the session runs them: the creator asks for a room under
// a new code (room_requests.cpp answers a code that is taken), guests join by
// the code and learn the fee from "pc" once inside; a guest whose coins do
// not cover it leaves again at once (the match would charge him into debt).
// Also the failures of every room request, private or not.
#include "online/guest_identity.h"
#include "online/lobby_view.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "online/private_table.h"
#include "platform/device.h"
#include "platform/log.h"

namespace parvanta {

void OnlineSession::createPrivateRoom() {
    table_.joinedByCode = false;
    requests_.askForNewPrivateRoom(privateRoomRequest(table_.payoutCoins, Device::current().random()));
}

void OnlineSession::joinRoomByName(const std::string& name) {
    RoomRequest request;
    request.kind = RoomRequest::Kind::JoinByName;
    request.name = name;
    requests_.askUntilTaken(request);
}

void OnlineSession::cancelRoomRequests() {
    matchmaker_.cancelSearch();
    requests_.cancelAskingAgain();
}

bool OnlineSession::retriedRefusal(short code) const { return requests_.retriedRefusal(code); }

void OnlineSession::wearPlayerName(const std::string& name) {
    guest.playerName = name;
    if (RealtimeClient* c = client()) c->setNickName(name);
}

std::string OnlineSession::takeNewGuestName() {
    wearPlayerName(newGuestName(Device::current().random()));
    me_.shownName = guest.playerName;
    StringDictionary update;
    update.set(MyPlayerData::PlayerName, guest.playerName);
    me_.record.updateUserData(update);
    return guest.playerName;
}

void OnlineSession::onJoinRoomFailed(short code, const std::string& message) {
    if (requests_.retryUnderNewName(code)) return;
    logWarning("Joining the room failed (" + std::to_string(code) + ": " + message + ")");
}

void OnlineSession::onCreateRoomFailed(short code, const std::string& message) {
    if (requests_.retryUnderNewName(code)) return;
    bool gaveUp = false;
    if (requests_.retryUnderNewCode(code, gaveUp)) return;
    if (gaveUp)
        if (LobbyView* lobby = lobbyScreen()) lobby->showJoinFailed("no free private room code");
    logWarning("Creating the room failed (" + std::to_string(code) + ": " + message + ")");
}

bool OnlineSession::guestCoversPrivateFee(const RoomState& room) {
    if (table_.type != MyGameType::Private || !table_.joinedByCode || matchmaker_.createdRoom()) return true;
    const std::optional<int> fee = privateRoomFee(room);
    if (!fee) return true;
    const int coins = me_.record.getCoins();
    if (coins >= *fee) return true;
    logWarning("Private room " + room.name + " asks a fee of " + std::to_string(*fee) + " and the player has " +
               std::to_string(coins) + " coins: he leaves the room");
    if (RealtimeClient* c = client()) c->leaveRoom(true);
    if (LobbyView* lobby = lobbyScreen()) lobby->close();
    if (Element* dialog = OnlineLinks::current().noCoinsDialog) dialog->setActive(true);
    return false;
}

}  // namespace parvanta
