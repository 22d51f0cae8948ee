/*
 * Passes room requests to the realtime client and keeps the newest one, so that a refusal can be
 * answered by sending it again with one thing changed. A refused nick name changes the player's
 * name and a taken private code changes the room's name; each has its own counter and limit. Both
 * answers depend on the kept request, so they do nothing once the request has been answered.
 */
#include "online/room_requests.h"

#include "online/private_table.h"
#include "platform/device.h"
#include "platform/log.h"
#include "wire/realtime_codec.h"

namespace parvanta {
namespace {

RealtimeClient* client() {
    RealtimeClient* c = Device::current().find<RealtimeClient>();
    if (!c) logError("OnlineSession: the device has no realtime client");
    return c;
}

}  // namespace

bool RoomRequests::send(const RoomRequest& request, bool retry) {
    RealtimeClient* c = client();
    if (!c) return false;
    // A retry keeps the count; clearing it there would let refused names be answered without end.
    if (!retry) nickRefusals_ = 0;
    // Kept before the client is asked, because the service's refusal comes later and carries only
    // a code.
    last_ = request;
    switch (request.kind) {
        case RoomRequest::Kind::JoinRandom: return c->joinRandomRoom(request.expected, 0);
        case RoomRequest::Kind::Create: return c->createRoom(request.name, request.options);
        case RoomRequest::Kind::JoinByName: return c->joinRoom(request.name);
        case RoomRequest::Kind::JoinOrCreate: return c->joinOrCreateRoom(request.name, request.options);
        case RoomRequest::Kind::None: break;
    }
    return false;
}

void RoomRequests::askUntilTaken(const RoomRequest& request) {
    cancelSearches_();
    if (!client()) {
        logWarning("The room " + request.name + " could not be asked for");
        return;
    }
    if (send(request)) return;
    // Refused by the client itself: it is still leaving the last room (or
    // not connected yet). Asked again, as a random table's join is, until it
    // is taken or the lobby is left.
    host_.invoke(kAskForRoomAgain, kAskAgainStep, [this, request] { askUntilTaken(request); });
}

void RoomRequests::askForNewPrivateRoom(const RoomRequest& request) {
    // Cleared here and not in askUntilTaken, which retryUnderNewCode also goes through: the limit
    // would never be reached.
    codeRetries_ = 0;
    askUntilTaken(request);
}

void RoomRequests::answered() {
    nickRefusals_ = 0;
    // Kind::None makes both retry methods ignore a refusal that comes after this.
    last_ = RoomRequest{};
}

bool RoomRequests::retryUnderNewName(short code) {
    // Cleared on every call, so retriedRefusal speaks of the latest failure only and has to be
    // asked after this method.
    lastFailureRetried_ = false;
    if (code != wire::kNickNameRefused || last_.kind == RoomRequest::Kind::None) return false;
    // With a limit of 3, the first three refusals in a row each get a new name; the fourth finds
    // the count at 3, logs 4 times and gives up.
    if (nickRefusals_ >= kMaxNickRetries) {
        logWarning("The service refused the nick name " + player_.nickName() + " " +
                   std::to_string(nickRefusals_ + 1) + " times in a row; the room request is given up");
        nickRefusals_ = 0;
        return false;
    }
    ++nickRefusals_;
    // Looked up before takeNewName, which saves the new name: without a client the player keeps
    // the old one.
    if (!client()) return false;
    const std::string refused = player_.nickName();
    const std::string now = player_.takeNewName();
    logWarning("The service refused the nick name " + refused + "; the player is now " + now +
               " and the room request is made again");
    const RoomRequest again = last_;
    lastFailureRetried_ = send(again, true);
    return lastFailureRetried_;
}

bool RoomRequests::retriedRefusal(short code) const { return code == wire::kNickNameRefused && lastFailureRetried_; }

// There are three outcomes: true when another code is being asked for, false with `gaveUp` unset
// when the refusal is of another sort, and false with `gaveUp` set when the retries are used up.
bool RoomRequests::retryUnderNewCode(short code, bool& gaveUp) {
    gaveUp = false;
    // Only a private room is created under a name of its own.
    if (last_.kind != RoomRequest::Kind::Create || last_.name.empty()) return false;
    if (code != wire::kGameIdAlreadyExists) return false;
    if (codeRetries_ >= kMaxCodeRetries) {
        logWarning("Private room codes were taken " + std::to_string(codeRetries_ + 1) +
                   " times in a row; the private room is given up");
        codeRetries_ = 0;
        gaveUp = true;
        return false;
    }
    ++codeRetries_;
    RoomRequest again = last_;
    const std::string taken = again.name;
    // Only the name changes; the fee and the other room options go out again as they were.
    again.name = newPrivateRoomCode(Device::current().random());
    logWarning("The private room code " + taken + " names somebody else's room; the room is asked for as " + again.name);
    askUntilTaken(again);
    return true;
}

}  // namespace parvanta
