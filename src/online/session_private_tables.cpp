// Private rooms, and what happens when the service turns a room request down.
//
// A private room is named by a six-digit code; its creator creates it, with
// the fee in "pc". Six digits are few: a code may already name somebody
// else's room, and the creator then takes another code rather than join a
// stranger's room. Guests join by the code and learn the fee from "pc" once
// inside; a guest whose coins do not cover it leaves again at once (the match
// would charge him into debt).
//
// The service refuses a nick name that is already worn in the room or that
// would pass for a computer seat. The player cannot see or fix that, so this
// object takes a new guest name and asks again, a few times at most.
#include <charconv>

#include "online/online_session.h"
#include "online/lobby_view.h"
#include "online/online_links.h"
#include "online/guest_identity.h"
#include "platform/device.h"
#include "platform/log.h"
#include "wire/realtime_codec.h"
#include "player/game_manager.h"

namespace parvanta {
namespace {

constexpr int kPrivateRoomSeats = 4;
constexpr int kPrivateRoomTtlMs = 30000;
constexpr int kPrivateCodeDigits = 6;

}  // namespace

std::string OnlineSession::newPrivateRoomCode(RandomSource& random) {
    std::string code;
    for (int i = 0; i < kPrivateCodeDigits; ++i) code += static_cast<char>('0' + random.range(0, 10));
    return code;
}

std::optional<int> OnlineSession::privateRoomFee(const RoomState& room) {
    const PropertyValue* value = room.property("pc");
    if (!value) return std::nullopt;
    if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
    const std::string& text = std::get<std::string>(*value);
    int fee = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fee);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return fee;
}

void OnlineSession::createPrivateRoom() {
    GameManager& gm = GameManager::Instance();
    gm.JoinedByID = false;
    RoomRequest request;
    request.kind = RoomRequest::Kind::Create;
    request.options.maxPlayers = kPrivateRoomSeats;
    request.options.isVisible = false;
    request.options.isOpen = true;
    request.options.playerTtlMs = kPrivateRoomTtlMs;
    request.options.emptyRoomTtlMs = kPrivateRoomTtlMs;
    request.options.lobbyProperties = {"pc"};
    request.options.customProperties = {{"pc", static_cast<std::int32_t>(gm.payoutCoins)}};
    request.name = newPrivateRoomCode(Device::current().random());
    codeRetries_ = 0;
    askUntilTaken(request);
}

void OnlineSession::joinRoomByName(const std::string& name) {
    RoomRequest request;
    request.kind = RoomRequest::Kind::JoinByName;
    request.name = name;
    askUntilTaken(request);
}

void OnlineSession::askUntilTaken(const RoomRequest& request) {
    cancelRoomRequests();
    if (!client()) {
        logWarning("The room " + request.name + " could not be asked for");
        return;
    }
    if (sendRoomRequest(request)) return;
    // Refused by the client itself: it is still leaving the last room (or
    // not connected yet). Asked again, as a random table's join is, until it
    // is taken or the lobby is left.
    invoke(kAskForRoomAgain, kLobbyWaitStep, [this, request] { askUntilTaken(request); });
}

void OnlineSession::cancelRoomRequests() {
    cancelInvoke("TryToJoinRandomRoom");
    cancelInvoke("TryToCreateGameAfterFailedToJoinRandom");
    cancelInvoke(kAskForRoomAgain);
}

bool OnlineSession::sendRoomRequest(const RoomRequest& request, bool retry) {
    RealtimeClient* c = client();
    if (!c) return false;
    if (!retry) nickRefusals_ = 0;
    lastRoomRequest_ = request;
    switch (request.kind) {
        case RoomRequest::Kind::JoinRandom: return c->joinRandomRoom(request.expected, 0);
        case RoomRequest::Kind::Create: return c->createRoom(request.name, request.options);
        case RoomRequest::Kind::JoinByName: return c->joinRoom(request.name);
        case RoomRequest::Kind::JoinOrCreate: return c->joinOrCreateRoom(request.name, request.options);
        case RoomRequest::Kind::None: break;
    }
    return false;
}

bool OnlineSession::retryUnderNewName(short code) {
    lastFailureRetried_ = false;
    if (code != wire::kNickNameRefused || lastRoomRequest_.kind == RoomRequest::Kind::None) return false;
    if (nickRefusals_ >= kMaxNickRetries) {
        logWarning("The service refused the nick name " + playerName + " " + std::to_string(nickRefusals_ + 1) +
                   " times in a row; the room request is given up");
        nickRefusals_ = 0;
        return false;
    }
    ++nickRefusals_;
    RealtimeClient* c = client();
    if (!c) return false;
    const std::string refused = playerName;
    playerName = newGuestName(Device::current().random());
    GameManager& gm = GameManager::Instance();
    gm.nameMy = playerName;
    StringDictionary update;
    update.set(MyPlayerData::PlayerName, playerName);
    gm.myPlayerData.UpdateUserData_local(update);
    c->setNickName(playerName);
    logWarning("The service refused the nick name " + refused + "; the player is now " + playerName +
               " and the room request is made again");
    const RoomRequest again = lastRoomRequest_;
    lastFailureRetried_ = sendRoomRequest(again, true);
    return lastFailureRetried_;
}

bool OnlineSession::retriedRefusal(short code) const {
    return code == wire::kNickNameRefused && lastFailureRetried_;
}

bool OnlineSession::retryUnderNewCode(short code) {
    // Only a private room is created under a name of its own.
    if (lastRoomRequest_.kind != RoomRequest::Kind::Create || lastRoomRequest_.name.empty()) return false;
    if (code != wire::kGameIdAlreadyExists) return false;
    if (codeRetries_ >= kMaxCodeRetries) {
        logWarning("Private room codes were taken " + std::to_string(codeRetries_ + 1) +
                   " times in a row; the private room is given up");
        codeRetries_ = 0;
        if (LobbyView* lobby = lobbyScreen()) lobby->showJoinFailed("no free private room code");
        return false;
    }
    ++codeRetries_;
    RoomRequest again = lastRoomRequest_;
    const std::string taken = again.name;
    again.name = newPrivateRoomCode(Device::current().random());
    logWarning("The private room code " + taken + " names somebody else's room; the room is asked for as " + again.name);
    askUntilTaken(again);
    return true;
}

void OnlineSession::OnJoinRoomFailed(short code, const std::string& message) {
    if (retryUnderNewName(code)) return;
    logWarning("Joining the room failed (" + std::to_string(code) + ": " + message + ")");
}

void OnlineSession::OnCreateRoomFailed(short code, const std::string& message) {
    if (retryUnderNewName(code)) return;
    if (retryUnderNewCode(code)) return;
    logWarning("Creating the room failed (" + std::to_string(code) + ": " + message + ")");
}

bool OnlineSession::guestCoversPrivateFee(const RoomState& room) {
    GameManager& gm = GameManager::Instance();
    if (gm.type != MyGameType::Private || !gm.JoinedByID || roomOwner) return true;
    const std::optional<int> fee = privateRoomFee(room);
    if (!fee) return true;
    const int coins = gm.myPlayerData.GetCoins();
    if (coins >= *fee) return true;
    logWarning("Private room " + room.name + " asks a fee of " + std::to_string(*fee) + " and the player has " +
               std::to_string(coins) + " coins: he leaves the room");
    if (RealtimeClient* c = client()) c->leaveRoom(true);
    if (LobbyView* lobby = lobbyScreen()) lobby->close();
    if (gm.noCoinsDialog) gm.noCoinsDialog->setActive(true);
    return false;
}

}  // namespace parvanta
