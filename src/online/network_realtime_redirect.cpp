// A join answered kRoomElsewhere: the room lives on another process of the
// deployment. The client closes this connection, opens one to that process,
// says hello as the same user and asks for the room by name, all while the
// game waits for the answer to its request as it would on one server. The
// game hears of it only when it fails: too many redirects in a row (a loop
// between processes), or an address that is not the deployment's, which
// would otherwise get the identity secret with the hello.
#include "online/network_realtime_client.h"
#include "platform/log.h"

namespace parvanta {
namespace {

// The room a random join was sent to may be gone or full by the time the
// client gets there: other players got there first.
bool takenMeanwhile(short code) {
    return code == wire::kGameFull || code == wire::kGameClosed || code == wire::kGameDoesNotExist;
}

}  // namespace

bool NetworkRealtimeClient::followRedirect(const wire::OpFailed& m) {
    if (m.code != wire::kRoomElsewhere || m.op == wire::FailedOp::Create) return false;
    if (m.room.empty() || !addresses_.trusts(m.server)) {
        logWarning("realtime: room \"" + m.room + "\" is said to be at \"" + m.server +
                   "\", which is not a server of this deployment; the join fails");
        return false;
    }
    // The same room sent elsewhere again: the directory is changing (its
    // process just stopped), and following would only go round.
    if (redirects_ >= kMaxRedirects || m.room == redirectedRoom_) {
        logWarning("realtime: room \"" + m.room + "\" sent elsewhere " + std::to_string(redirects_ + 1) +
                   " times in a row; the join fails");
        return false;
    }
    ++redirects_;
    redirectedRoom_ = m.room;
    if (!redirectedOp_) redirectedOp_ = m.op;
    if (m.op == wire::FailedOp::Rejoin) askAfterWelcome_ = wire::Rejoin{m.room, lastSeatToken_};
    else askAfterWelcome_ = wire::JoinRoom{m.room};
    logInfo("realtime: room \"" + m.room + "\" is held by " + m.server + "; the join goes there");
    addresses_.follow(m.server);
    closeTransport(CloseReason::Redirect);
    return true;
}

bool NetworkRealtimeClient::askRandomAgain(const wire::OpFailed& m) {
    if (redirectedOp_ != wire::FailedOp::JoinRandom || m.op != wire::FailedOp::Join || !lastRandom_) return false;
    if (!takenMeanwhile(m.code)) return false;
    logInfo("realtime: the room a random join was sent to is taken by now (" + std::to_string(m.code) +
            "); the random join is asked again");
    send(*lastRandom_);
    return true;
}

void NetworkRealtimeClient::reopenAfterRedirect() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        linkOpen_ = false;
    }
    state_ = State::Disconnected;
    std::optional<wire::ClientMessage> ask = std::move(askAfterWelcome_);
    open(std::move(ask));
}

void NetworkRealtimeClient::greetAfterRedirect() {
    redirecting_ = false;
    // What the game set up on the connection it knows, made again on this
    // one before the join, so the room and the social services find it so.
    if (lobby_) send(wire::JoinLobby{*lobby_});
    if (subscription_) send(*subscription_);
    if (status_) send(*status_);
}

wire::FailedOp NetworkRealtimeClient::requestedOp(wire::FailedOp answered) const {
    return redirectedOp_.value_or(answered);
}

void NetworkRealtimeClient::remember(const wire::SocialRequestMessage& request) {
    if (const auto* subscribe = std::get_if<wire::Subscribe>(&request)) subscription_ = *subscribe;
    if (const auto* status = std::get_if<wire::SetStatus>(&request)) status_ = *status;
}

}  // namespace parvanta
