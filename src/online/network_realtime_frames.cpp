// What the server says, turned into room state and callbacks. The state is
// updated when a frame is handled and its callbacks are delivered before the
// next frame is, so a callback always sees the room the way its frame left it.
// A frame that cannot be decoded, or that makes no sense in the current state
// (a member who is not there, an event outside a room), is logged and
// changes nothing.
#include <algorithm>
#include <utility>

#include "online/network_realtime_client.h"
#include "platform/log.h"

namespace parvanta {

namespace {

// Returns void like the handlers, so they can log and leave in one statement: return
// logIgnored(...).
void logIgnored(const std::string& what) { logWarning("realtime: ignored " + what); }

}  // namespace

void NetworkRealtimeClient::onTransportEvent(const TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::Opened:
            if (state_ != State::Opening) return;  // closed again before it opened
            state_ = State::Greeting;
            {
                // The lock guards linkOpen_, which the keep-alive thread shares, and must end with
                // this block: send() below takes the same non-recursive mutex and would deadlock
                // if it were still held.
                std::lock_guard<std::mutex> lock(mutex_);
                linkOpen_ = true;
            }
            {
                wire::Hello hello;
                hello.userId = userId_;
                hello.nickName = nickName_;
                hello.gameVersion = gameVersion_;
                hello.properties = properties_;
                // The wire carries whole milliseconds: 2.5 s goes out as 2500, and any fraction of
                // a millisecond is cut off.
                hello.keepAliveMs = static_cast<int>(keepAliveSeconds_ * 1000);
                hello.secret = secret_;
                send(hello);
            }
            return;
        case TransportEvent::Kind::Message:
            // Frames that still arrive after a close was asked for (Closing) are dropped, so they
            // cannot change a room that is about to be cleared.
            if (state_ == State::Greeting || state_ == State::Ready) onFrame(event.text);
            return;
        case TransportEvent::Kind::Closed:
            onClosed(event.text);
            return;
    }
}

void NetworkRealtimeClient::onFrame(const std::string& frame) {
    std::string error;
    const std::optional<wire::ServerMessage> message = wire::decodeServer(frame, &error);
    if (!message) {
        logIgnored("a server frame that does not decode (" + error + ")");
        return;
    }
    // Until the welcome, only an Error may pass besides it, because the server can refuse the
    // Hello itself.
    if (state_ == State::Greeting && !std::holds_alternative<wire::Welcome>(*message) &&
        !std::holds_alternative<wire::Error>(*message)) {
        logIgnored(std::string("\"") + std::string(wire::kindName(*message)) + "\" before the welcome");
        return;
    }
    // Picks the on() overload by message type; social events fall to the template in the header. A
    // new kind of server message needs an overload, or this does not compile.
    std::visit([this](const auto& m) { on(m); }, *message);
}

void NetworkRealtimeClient::onClosed(const std::string& reason) {
    // A second Closed event for the same connection ends here, so the game hears of one
    // disconnection only.
    if (state_ == State::Disconnected) return;
    // Leaves before the reset below: the request, its redirect bookkeeping and the social requests
    // must survive into the next connection.
    if (closeReason_ == CloseReason::Redirect) return reopenAfterRedirect();
    bool expired = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expired = keepAliveExpired_;
        linkOpen_ = false;
    }
    // The order decides the cause. An expired keep-alive outranks the recorded close reason.
    // Opening comes last and means the transport gave up by itself, since closeTransport() would
    // have moved the state to Closing; a close during Greeting stays ServerDisconnect.
    DisconnectCause cause = DisconnectCause::ServerDisconnect;
    if (expired) cause = DisconnectCause::Timeout;
    else if (closeReason_ == CloseReason::Client) cause = DisconnectCause::ClientDisconnect;
    else if (closeReason_ == CloseReason::GoingOffline) cause = DisconnectCause::None;
    else if (state_ == State::Opening) cause = DisconnectCause::ConnectFailed;
    logInfo("realtime: connection closed (" + reason + ")");
    // Only a failure on the server's side moves to another address; after a Client close or a
    // timeout the next connection goes to the same one.
    if ((cause == DisconnectCause::ServerDisconnect || cause == DisconnectCause::ConnectFailed) && addresses_.moveOn())
        logInfo("realtime: the next connection goes to " + addresses_.current());

    // Everything tied to the connection is reset before the callback is posted, so a target that
    // reconnects from onDisconnected finds Disconnected, which open() requires. lastRoom_ and
    // lastSeatToken_ stay, because reconnectAndRejoin() needs them.
    state_ = State::Disconnected;
    closeReason_ = CloseReason::None;
    room_.reset();
    actor_ = 0;
    joinPending_ = false;
    leaving_ = false;
    inLobby_ = false;
    askAfterWelcome_.reset();
    redirecting_ = false;
    redirectedOp_.reset();
    subscription_.reset();
    status_.reset();
    if (cause != DisconnectCause::None) post([cause](RealtimeCallbacks& t) { t.onDisconnected(cause); });
}

// Null both for an unknown actor and outside a room, so a caller that gets a player may use room_
// unchecked. The pointer goes into the players vector and is good only until that list changes.
RealtimePlayer* NetworkRealtimeClient::findPlayer(int actorNumber) {
    if (!room_) return nullptr;
    for (RealtimePlayer& player : room_->players)
        if (player.actorNumber == actorNumber) return &player;
    return nullptr;
}

void NetworkRealtimeClient::on(const wire::Welcome&) {
    if (state_ != State::Greeting) return logIgnored("a second welcome");
    state_ = State::Ready;
    // Moved by a redirect, the game is still waiting for its room at the
    // master it knew: it hears nothing of the new connection.
    if (redirecting_) greetAfterRedirect();
    else post([](RealtimeCallbacks& t) { t.onConnectedToMaster(); });
    // The exchange empties the field first, so the request goes out once. The callback posted
    // above is delivered only after this handler returns, so the request is on its way before
    // anything the game sends from there.
    if (askAfterWelcome_) send(*std::exchange(askAfterWelcome_, std::nullopt));
}

void NetworkRealtimeClient::on(const wire::LobbyJoined&) {
    inLobby_ = true;
    post([](RealtimeCallbacks& t) { t.onJoinedLobby(); });
}

void NetworkRealtimeClient::on(const wire::Joined& m) {
    if (room_) return logIgnored("a join while already in room \"" + room_->name + "\"");
    room_ = m.room;
    actor_ = m.actorNumber;
    bool listed = false;
    for (RealtimePlayer& player : room_->players) {
        // Which member is local depends on the receiver, so the flag is worked out here from the
        // actor number, whatever the message held.
        player.isLocal = player.actorNumber == actor_;
        listed = listed || player.isLocal;
    }
    if (!listed) logWarning("realtime: room \"" + m.room.name + "\" does not list the local actor");
    lastRoom_ = m.room.name;
    lastSeatToken_ = m.seatToken;
    joinPending_ = false;
    redirectedOp_.reset();
    leaving_ = false;
    // For a room this client created, onCreatedRoom comes before onJoinedRoom; both find the room
    // already in place.
    if (m.created) post([](RealtimeCallbacks& t) { t.onCreatedRoom(); });
    post([](RealtimeCallbacks& t) { t.onJoinedRoom(); });
}

void NetworkRealtimeClient::on(const wire::OpFailed& m) {
    const short code = m.code;
    const std::string message = m.message;
    // A refused player change answers no room request, so a join that is pending must stay
    // pending.
    if (m.op == wire::FailedOp::SetPlayer) {
        logWarning("realtime: the server refused the player change (" + std::to_string(code) + ": " + message + ")");
        return;
    }
    // If either one takes the failure over, the request lives on: joinPending_ stays set and the
    // game hears nothing yet.
    if (followRedirect(m) || askRandomAgain(m)) return;
    joinPending_ = false;
    // Must run before redirectedOp_ is cleared: a request that a redirect turned into a join by
    // name is to fail as the operation the game asked for.
    reportFailure(requestedOp(m.op), code, message);
    redirectedOp_.reset();
}

void NetworkRealtimeClient::reportFailure(wire::FailedOp op, short code, const std::string& message) {
    switch (op) {
        case wire::FailedOp::JoinRandom:
            post([code, message](RealtimeCallbacks& t) { t.onJoinRandomFailed(code, message); });
            return;
        case wire::FailedOp::Create:
            post([code, message](RealtimeCallbacks& t) { t.onCreateRoomFailed(code, message); });
            return;
        case wire::FailedOp::Join:
        case wire::FailedOp::JoinOrCreate:
        case wire::FailedOp::Rejoin:
        // Listed to complete the switch; the OpFailed handler returns before it would report this
        // one.
        case wire::FailedOp::SetPlayer:
            post([code, message](RealtimeCallbacks& t) { t.onJoinRoomFailed(code, message); });
            return;
    }
}

void NetworkRealtimeClient::on(const wire::PlayerEntered& m) {
    if (!room_) return logIgnored("a member entering outside a room");
    RealtimePlayer player = m.player;
    player.isLocal = player.actorNumber == actor_;
    // A member coming back keeps its place in the list.
    if (RealtimePlayer* known = findPlayer(player.actorNumber)) *known = player;
    else room_->players.push_back(player);
    post([player](RealtimeCallbacks& t) { t.onPlayerEnteredRoom(player); });
}

void NetworkRealtimeClient::on(const wire::PlayerLeft& m) {
    RealtimePlayer* known = findPlayer(m.player.actorNumber);
    if (!known) return logIgnored("actor " + std::to_string(m.player.actorNumber) + " leaving, not in the room");
    RealtimePlayer player = m.player;
    player.isLocal = false;
    // An inactive member keeps its entry, only flagged, so its return finds the old place in the
    // list. One who left for good is erased, after which known must not be used.
    if (player.isInactive) {
        known->isInactive = true;
    } else {
        auto& players = room_->players;
        players.erase(std::remove_if(players.begin(), players.end(),
                                     [&](const RealtimePlayer& p) { return p.actorNumber == player.actorNumber; }),
                      players.end());
    }
    post([player](RealtimeCallbacks& t) { t.onPlayerLeftRoom(player); });
}

void NetworkRealtimeClient::on(const wire::MasterSwitched& m) {
    const RealtimePlayer* master = findPlayer(m.actorNumber);
    if (!master) return logIgnored("actor " + std::to_string(m.actorNumber) + " as master, not in the room");
    room_->masterActor = m.actorNumber;
    // Copied because the callback runs after this handler, when a pointer into the list need not
    // hold any more.
    const RealtimePlayer player = *master;
    post([player](RealtimeCallbacks& t) { t.onMasterClientSwitched(player); });
}

void NetworkRealtimeClient::on(const wire::RoomPropertiesChanged& m) {
    if (!room_) return logIgnored("room properties outside a room");
    // A merge: keys not named keep their values, and an absent open or visible leaves that flag
    // alone. A change of the flags only still posts the callback, with an empty table.
    for (const auto& [key, value] : m.properties) room_->properties[key] = value;
    if (m.open) room_->isOpen = *m.open;
    if (m.visible) room_->isVisible = *m.visible;
    const PropertyTable changed = m.properties;
    post([changed](RealtimeCallbacks& t) { t.onRoomPropertiesUpdate(changed); });
}

void NetworkRealtimeClient::on(const wire::PlayerPropertiesChanged& m) {
    RealtimePlayer* player = findPlayer(m.actorNumber);
    if (!player) return logIgnored("properties of actor " + std::to_string(m.actorNumber) + ", not in the room");
    if (m.nickName) player->nickName = *m.nickName;
    // Merged like the room's properties, but without a callback: the game sees the change when it
    // next reads the room.
    for (const auto& [key, value] : m.properties) player->properties[key] = value;
}

void NetworkRealtimeClient::on(const wire::Event& m) {
    if (!room_) return logIgnored("event " + std::to_string(m.code) + " outside a room");
    const RealtimeEvent event{m.code, m.payload, m.senderActor, m.senderUserId};
    post([event](RealtimeCallbacks& t) { t.onEvent(event); });
}

void NetworkRealtimeClient::on(const wire::LeftRoom&) {
    if (!room_) return logIgnored("leaving a room while in none");
    // Unasked, this means the same user took the seat over from elsewhere.
    if (!leaving_) logWarning("realtime: the server took this device out of room \"" + room_->name + "\"");
    // state_ stays Ready and leaving_ is cleared before the callbacks run, so the game may ask for
    // another room from within them. lastRoom_ is kept, so a seat left as inactive can be
    // rejoined.
    room_.reset();
    actor_ = 0;
    leaving_ = false;
    post([](RealtimeCallbacks& t) { t.onLeftRoom(); });
    // Out of the room the client is back at the master server, as after a
    // connection: the game joins its lobby again from there.
    post([](RealtimeCallbacks& t) { t.onConnectedToMaster(); });
}

void NetworkRealtimeClient::on(const wire::Error& m) {
    // The server closes the connection after this one; the close is what
    // the game sees (onDisconnected), like any failed connection.
    if (m.code == wire::kIdentityRefused)
        return logError("realtime: the server refused this device's user id: " + m.message);
    logWarning("realtime: the server reports " + std::to_string(m.code) + ": " + m.message);
}

// Nothing to update, but the visit in onFrame() needs an overload for this type as well.
void NetworkRealtimeClient::on(const wire::Pong&) {}

}  // namespace parvanta
