// The operations: what the game asks for, as wire messages. Each one is
// refused (false) in a state where the server would refuse it too, so the
// game hears no answer it did not ask for.
#include "online/network_realtime_client.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/log.h"

namespace parvanta {

NetworkRealtimeClient::NetworkRealtimeClient(std::shared_ptr<RealtimeTransport> transport, const std::string& urls,
                                             std::shared_ptr<KeepAliveTimer> keepAlive)
    : transport_(std::move(transport)),
      addresses_(urls),
      keepAliveTimer_(std::move(keepAlive)),
      now_([] { return Clock::now(); }) {}

NetworkRealtimeClient::~NetworkRealtimeClient() {
    if (keepAliveTimer_) keepAliveTimer_->stop();
    if (state_ != State::Disconnected) transport_->close();
}

// --- connection

void NetworkRealtimeClient::setOfflineMode(bool offline) {
    if (offline && state_ != State::Disconnected) {
        // The local room replaces the service; nobody is told of the
        // connection that goes with it.
        logInfo("realtime: entering offline mode, closing the connection");
        closeTransport(CloseReason::GoingOffline);
    }
    offline_.setOfflineMode(offline);
}

bool NetworkRealtimeClient::isConnected() const {
    if (offlineMode()) return offline_.isConnected();
    return state_ == State::Greeting || state_ == State::Ready;
}

bool NetworkRealtimeClient::isConnectedAndReady() const {
    if (offlineMode()) return offline_.isConnectedAndReady();
    return state_ == State::Ready && !joinPending_ && !leaving_;
}

bool NetworkRealtimeClient::isDisconnected() const {
    if (offlineMode()) return offline_.isDisconnected();
    return state_ == State::Disconnected;
}

void NetworkRealtimeClient::setAuthUserId(const std::string& userId) {
    userId_ = userId;
    offline_.setAuthUserId(userId);
}

bool NetworkRealtimeClient::open(std::optional<wire::ClientMessage> askAfterWelcome) {
    if (offlineMode() || state_ != State::Disconnected) return false;
    state_ = State::Opening;
    closeReason_ = CloseReason::None;
    joinPending_ = askAfterWelcome.has_value();  // the rejoin is as good as asked for
    askAfterWelcome_ = std::move(askAfterWelcome);
    leaving_ = false;
    inLobby_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keepAliveExpired_ = false;
        transport_->open(addresses_.current());
    }
    return true;
}

bool NetworkRealtimeClient::connectUsingSettings() {
    if (offlineMode()) return offline_.connectUsingSettings();
    return open(std::nullopt);
}

bool NetworkRealtimeClient::reconnect() {
    if (offlineMode()) return offline_.reconnect();
    return open(std::nullopt);
}

bool NetworkRealtimeClient::reconnectAndRejoin() {
    if (offlineMode()) return offline_.reconnectAndRejoin();
    if (lastRoom_.empty()) return false;
    redirects_ = 0;
    redirectedRoom_.clear();
    redirectedOp_.reset();
    return open(wire::Rejoin{lastRoom_, lastSeatToken_});
}

void NetworkRealtimeClient::disconnect() {
    if (offlineMode()) return offline_.disconnect();
    if (state_ == State::Disconnected || state_ == State::Closing) return;
    closeTransport(CloseReason::Client);
}

void NetworkRealtimeClient::closeTransport(CloseReason reason) {
    closeReason_ = reason;
    redirecting_ = reason == CloseReason::Redirect;
    state_ = State::Closing;
    std::lock_guard<std::mutex> lock(mutex_);
    linkOpen_ = false;
    transport_->close();
}

void NetworkRealtimeClient::setKeepAliveInBackground(float seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepAliveSeconds_ = std::max(0.0f, seconds);
    offline_.setKeepAliveInBackground(keepAliveSeconds_);
}

void NetworkRealtimeClient::send(const wire::ClientMessage& message) {
    const std::string frame = wire::encode(message);
    std::lock_guard<std::mutex> lock(mutex_);
    transport_->send(frame);
}

// --- identity

void NetworkRealtimeClient::setNickName(const std::string& nickName) {
    nickName_ = nickName;
    offline_.setNickName(nickName);
    // Before the transport opens the Hello carries it; after, the server
    // takes it in order behind the Hello.
    if (!offlineMode() && isConnected()) send(wire::SetPlayer{nickName, {}});
}

void NetworkRealtimeClient::setLocalPlayerProperties(const PropertyTable& properties) {
    for (const auto& [key, value] : properties) properties_[key] = value;
    offline_.setLocalPlayerProperties(properties_);
    if (!offlineMode() && isConnected()) send(wire::SetPlayer{std::nullopt, properties});
}

int NetworkRealtimeClient::localActorNumber() const {
    if (offlineMode()) return offline_.localActorNumber();
    return room_ ? actor_ : -1;
}

// --- lobby and rooms

bool NetworkRealtimeClient::joinLobby(const std::string& lobbyName) {
    if (offlineMode()) return offline_.joinLobby(lobbyName);
    if (state_ != State::Ready || room_) return false;
    lobby_ = lobbyName;
    send(wire::JoinLobby{lobbyName});
    return true;
}

bool NetworkRealtimeClient::canEnterRoom() const {
    return state_ == State::Ready && !room_ && !joinPending_ && !leaving_;
}

bool NetworkRealtimeClient::enterRoom(wire::ClientMessage request) {
    if (!canEnterRoom()) return false;
    joinPending_ = true;
    // A new request of the game: the redirects of the last one are done.
    redirects_ = 0;
    redirectedRoom_.clear();
    redirectedOp_.reset();
    if (const auto* random = std::get_if<wire::JoinRandom>(&request)) lastRandom_ = *random;
    send(request);
    return true;
}

bool NetworkRealtimeClient::joinRandomRoom(const PropertyTable& expected, int maxPlayers) {
    if (offlineMode()) return offline_.joinRandomRoom(expected, maxPlayers);
    return enterRoom(wire::JoinRandom{expected, maxPlayers});
}

bool NetworkRealtimeClient::createRoom(const std::string& name, const RoomOptions& options) {
    if (offlineMode()) return offline_.createRoom(name, options);
    return enterRoom(wire::CreateRoom{name, options});
}

bool NetworkRealtimeClient::joinRoom(const std::string& name) {
    if (offlineMode()) return offline_.joinRoom(name);
    return enterRoom(wire::JoinRoom{name});
}

bool NetworkRealtimeClient::joinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    if (offlineMode()) return offline_.joinOrCreateRoom(name, options);
    return enterRoom(wire::JoinOrCreate{name, options});
}

bool NetworkRealtimeClient::leaveRoom(bool becomeInactive) {
    if (offlineMode()) return offline_.leaveRoom(becomeInactive);
    // A room left for good is not one to come back to, one the connection
    // lost meanwhile included.
    if (!becomeInactive) {
        lastRoom_.clear();
        lastSeatToken_.clear();
    }
    if (state_ != State::Ready || !room_ || leaving_) return false;
    leaving_ = true;
    send(wire::LeaveRoom{becomeInactive});
    return true;
}

bool NetworkRealtimeClient::inRoom() const {
    if (offlineMode()) return offline_.inRoom();
    return room_.has_value() && !leaving_;
}

const RoomState* NetworkRealtimeClient::currentRoom() const {
    if (offlineMode()) return offline_.currentRoom();
    return room_ ? &*room_ : nullptr;
}

// Room changes take effect when the server echoes them to the whole room, so
// every member sees them in the same order.
void NetworkRealtimeClient::setRoomOpen(bool open) {
    if (offlineMode()) return offline_.setRoomOpen(open);
    if (inRoom()) send(wire::SetRoom{open, std::nullopt, {}});
}

void NetworkRealtimeClient::setRoomVisible(bool visible) {
    if (offlineMode()) return offline_.setRoomVisible(visible);
    if (inRoom()) send(wire::SetRoom{std::nullopt, visible, {}});
}

void NetworkRealtimeClient::setRoomProperties(const PropertyTable& properties) {
    if (offlineMode()) return offline_.setRoomProperties(properties);
    if (inRoom()) send(wire::SetRoom{std::nullopt, std::nullopt, properties});
}

bool NetworkRealtimeClient::isMasterClient() const {
    if (offlineMode()) return offline_.isMasterClient();
    return room_ && room_->masterActor == actor_;
}

bool NetworkRealtimeClient::raiseEvent(std::uint8_t code, const EventPayload& payload, bool reliable) {
    if (offlineMode()) return offline_.raiseEvent(code, payload, reliable);
    if (state_ != State::Ready || !inRoom()) return false;
    send(wire::Raise{code, payload, reliable});
    return true;
}

bool NetworkRealtimeClient::sendSocial(const wire::SocialRequestMessage& request) {
    if (offlineMode() || state_ != State::Ready) return false;
    remember(request);
    std::visit([this](const auto& m) { send(m); }, request);
    return true;
}

// --- callbacks

void NetworkRealtimeClient::addCallbackTarget(RealtimeCallbacks* target) {
    callbacks_.addTarget(target);
    offline_.addCallbackTarget(target);
}

void NetworkRealtimeClient::removeCallbackTarget(RealtimeCallbacks* target) {
    callbacks_.removeTarget(target);
    offline_.removeCallbackTarget(target);
}

bool NetworkRealtimeClient::hasPendingCallbacks() const {
    return !callbacks_.empty() || !unhandled_.empty() || offline_.hasPendingCallbacks();
}

void NetworkRealtimeClient::service() {
    keepAliveTick();  // a host that keeps servicing while paused needs no timer
    callbacks_.deliver();
    for (TransportEvent& event : transport_->poll()) unhandled_.push_back(std::move(event));
    // Each frame's callbacks are delivered before the next frame is handled:
    // a callback must see the room as its own frame left it, not with the
    // members that later frames of the same poll add (a guest that joined
    // would otherwise find a member in the room list and then hear him enter).
    // A callback that loads another scene holds the frames after its own
    // until that scene is in place, for its objects are the ones that must
    // hear them: a guest told to start the match would otherwise drop the
    // creator's first match messages, which come right behind the start.
    while (!unhandled_.empty() && !sceneChangeUnderWay()) {
        const TransportEvent event = std::move(unhandled_.front());
        unhandled_.pop_front();
        onTransportEvent(event);
        callbacks_.deliver();
    }
    offline_.service();
}

bool NetworkRealtimeClient::sceneChangeUnderWay() {
    Device* device = Device::currentOrNull();
    return device && device->engine().sceneChangePending();
}

}  // namespace parvanta
