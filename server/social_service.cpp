/*
 * Runs the social requests on one strand, which guards the friend graph, nicks, presence and rate
 * windows without locks. handle picks the handler by message type; the handlers check the request,
 * change the state in memory, and answer through the caller's peer or the users' subscribed
 * connections. Events are published on the bus for other processes, and lines heard from the bus
 * are brought onto the same strand. The constructor loads the stored state, startSweeps starts the
 * periodic work, and stopSweeps ends it.
 */
#include "social_service.h"

#include "identity_rules.h"
#include "log.h"
#include "wire/overloaded.h"

namespace parvanta::server {

namespace {

constexpr auto kSweepEvery = std::chrono::seconds(30);

}  // namespace

// Without a bus or a ranking in `reach`, the process uses its own SoloSocialBus and LocalRanking.
SocialService::SocialService(IoPool& pool, SocialStore& store, SocialLimits limits, SocialReach reach)
    : limits_(limits), store_(store), strand_(asio::make_strand(pool.worker(0).get_executor())), sweeper_(strand_),
      origin_(freshOriginId()), bus_(reach.bus ? std::move(reach.bus) : std::make_unique<SoloSocialBus>()),
      renewer_(strand_),
      messagesBySender_(limits.messagesPerSender, limits.messageWindow),
      messagesByReceiver_(limits.messagesPerReceiver, limits.messageWindow),
      requestsBySender_(limits.requestsPerSender, limits.requestWindow),
      requestsByReceiver_(limits.requestsPerReceiver, limits.requestWindow),
      statusByUser_(limits.statusChangesPerUser, limits.statusWindow),
      usageByConnection_(limits.usageBatchesPerConnection, limits.usageWindow),
      leaderboardByConnection_(limits.leaderboardsPerConnection, limits.leaderboardWindow),
      ranking_(reach.ranking ? std::move(reach.ranking) : std::make_unique<LocalRanking>()), scoreFlusher_(strand_) {
    // The stored state is in place before the bus is listened to, so no line from another process
    // can meet a graph that is not loaded yet.
    SocialSnapshot snapshot = store_.load();
    graph_.load(snapshot.friendships);
    for (auto& [user, nick] : snapshot.nicks) nicks_.emplace(std::move(user), std::move(nick));
    ranking_->set(snapshot.scores);
    LogLine(LogLevel::Info, "social_loaded")
        .kv("friendships", snapshot.friendships.size())
        .kv("users", nicks_.size())
        .kv("scores", snapshot.scores.size());
    bus_->listen(SocialBus::Listener{
        [this](const std::string& line) { onStrand([this, line] { onBusLine(line); }); },
        [this] { onStrand([this] { rejoin(); }); },
    });
}

void SocialService::handle(SocialCaller caller, std::string op, wire::SocialRequestMessage request) {
    onStrand([this, caller = std::move(caller), op = std::move(op), request = std::move(request)] {
        // The time is read once and handed to the handlers that need it, so the windows and
        // expiries they set for one request start from the same moment.
        const auto now = Clock::now();
        // The nick is taken in before the handler runs, so an answer that names the caller already
        // carries it.
        rememberNick(caller.userId, caller.nickName);
        std::visit(Overloaded{
                       [&](const wire::Subscribe& m) { onSubscribe(caller, op, m); },
                       [&](const wire::SetStatus& m) { onSetStatus(caller, op, m, now); },
                       [&](const wire::SendPrivateMessage& m) { onPrivateMessage(caller, op, m, now); },
                       [&](const wire::RequestFriend& m) { onFriendRequest(caller, op, m, now); },
                       [&](const wire::AnswerFriendRequest& m) { onFriendAnswer(caller, op, m, now); },
                       [&](const wire::RemoveFriend& m) { onRemoveFriend(caller, op, m); },
                       [&](const wire::ListFriends&) { onListFriends(caller); },
                       [&](const wire::ReportUsage& m) { onUsage(caller, op, m, now); },
                       [&](const wire::ReportScore& m) { onReportScore(caller, m, now); },
                       [&](const wire::ShowLeaderboard&) { onShowLeaderboard(caller, op, now); },
                   },
                   request);
    });
}

void SocialService::connectionGone(PeerId id, std::string userId) {
    onStrand([this, id, userId = std::move(userId)] {
        usageByConnection_.forget(id);
        leaderboardByConnection_.forget(id);
        const int was = presence_.unsubscribe(userId, id);
        // Negative means nothing changed for others: the user still has a connection here, or had
        // none subscribed.
        if (was < 0) return;
        publish(SocialEvent::Kind::Status, userId, {}, SocialEvent::kGone);
        // Still online elsewhere: its friends here see that status instead.
        if (const int now = remote_.statusOf(userId); now != was) announceStatus(userId, now);
    });
}

void SocialService::nickChanged(std::string userId, std::string nickName) {
    onStrand([this, userId = std::move(userId), nickName = std::move(nickName)] { rememberNick(userId, nickName); });
}

void SocialService::startSweeps() {
    onStrand([this] {
        // Set before sweep, which arms its timer only while sweeping_ is true.
        sweeping_ = true;
        sweep();
        publish(SocialEvent::Kind::Ask);
        renewPresence();
    });
}

void SocialService::stopSweeps() {
    onStrand([this] {
        // cancel cannot call back a timer handler already queued with success; the cleared flag
        // makes the sweep's handler do nothing then.
        sweeping_ = false;
        sweeper_.cancel();
        renewer_.cancel();
    });
}

// Expired requests and rate windows go, so what is kept follows the users
// active lately.
void SocialService::sweep() {
    const auto now = Clock::now();
    graph_.dropExpired(now);
    for (WindowLimit<std::string>* limit :
         {&messagesBySender_, &messagesByReceiver_, &requestsBySender_, &requestsByReceiver_, &statusByUser_})
        limit->forgetExpired(now);
    usageByConnection_.forgetExpired(now);
    leaderboardByConnection_.forgetExpired(now);
    if (!sweeping_) return;
    sweeper_.expires_after(kSweepEvery);
    sweeper_.async_wait([this](boost::system::error_code ec) {
        if (!ec && sweeping_) sweep();
    });
}

// Goes to the asking connection alone, not to the user's others.
void SocialService::answer(const SocialCaller& caller, const wire::ServerMessage& message) {
    caller.peer->deliver(OutboundFrame::of(message));
}

void SocialService::fail(const SocialCaller& caller, const std::string& op, short code, const std::string& why) {
    LogLine(LogLevel::Debug, "social_refused").kv("peer", caller.id).kv("user", caller.userId).kv("op", op).kv("why", why);
    answer(caller, wire::SocialFailed{op, code, why});
}

void SocialService::rememberNick(const std::string& userId, const std::string& nickName) {
    // An empty nick is ignored, so it never wipes a known one.
    if (nickName.empty()) return;
    auto [it, fresh] = nicks_.try_emplace(userId, nickName);
    if (!fresh && it->second == nickName) return;
    it->second = nickName;
    // Overwrites a nick still waiting, so the flush stores just the latest. A new or changed nick
    // gets here; an unchanged one has returned above.
    nicksWaiting_[userId] = nickName;
    publish(SocialEvent::Kind::Nick, userId, {}, 0, nickName);
    scheduleFlush(Clock::now());
}

std::string SocialService::nickOf(const std::string& userId) const {
    const auto it = nicks_.find(userId);
    return it == nicks_.end() ? std::string() : it->second;
}

wire::Friend SocialService::friendOf(const std::string& userId) const {
    return wire::Friend{userId, nickOf(userId), statusOf(userId)};
}

int SocialService::statusOf(const std::string& userId) const {
    // A connection on this process decides alone; what other processes reported counts only when
    // there is none here.
    return presence_.hasConnection(userId) ? presence_.statusOf(userId) : remote_.statusOf(userId);
}

bool SocialService::isOnline(const std::string& userId) const {
    return presence_.hasConnection(userId) || remote_.isOnline(userId);
}

void SocialService::tellBoth(const SocialCaller& caller, const std::string& other, const wire::ServerMessage& toCaller,
                             const wire::ServerMessage& toOther) {
    const SharedFrame callerFrame = OutboundFrame::of(toCaller);
    presence_.deliver(caller.userId, callerFrame);
    // A caller that asked without being subscribed was missed by the delivery above; a subscribed
    // one was reached and must not get the frame twice.
    if (!presence_.isSubscribed(caller.userId, caller.id)) caller.peer->deliver(callerFrame);
    presence_.deliver(other, OutboundFrame::of(toOther));
}

// Reaches only the friends connected to this process; the callers here publish separately for the
// other processes.
void SocialService::announceStatus(const std::string& userId, int status) {
    const SharedFrame frame = OutboundFrame::of(wire::FriendStatus{userId, status});
    for (const std::string& f : graph_.friendsOf(userId)) presence_.deliver(f, frame);
}

// Gives the canonical id of the named user, or an empty string once the refusal has been sent, so
// callers just return on empty. The comparison with the caller uses the canonical form, because
// the id as sent may be written differently.
std::string SocialService::otherUser(const SocialCaller& c, const std::string& op, const std::string& named) {
    if (const auto problem = userIdProblem(named)) {
        fail(c, op, wire::kOperationInvalid, "no user has that id: " + *problem);
        return {};
    }
    std::string id = canonicalUserId(named);
    if (id == c.userId) fail(c, op, wire::kOperationInvalid, "not to oneself");
    return id == c.userId ? std::string() : id;
}

void SocialService::onSubscribe(const SocialCaller& c, const std::string& op, const wire::Subscribe& m) {
    if (m.channel != wire::kInvitationsChannel)
        return fail(c, op, wire::kOperationInvalid, "no channel \"" + m.channel + "\" here");
    // Read before subscribe, which would make it false. Other processes hear of a user's first
    // connection here and not of further ones, as they keep one status per user and process.
    const bool first = !presence_.hasConnection(c.userId);
    presence_.subscribe(c.userId, SocialConnection{c.id, c.peer});
    if (first) publish(SocialEvent::Kind::Status, c.userId, {}, presence_.statusOf(c.userId));
    answer(c, wire::Subscribed{m.channel});
    // Sends the starting picture, one message for each friend who is not offline, so a friend not
    // mentioned has kStatusOffline. Subscribing again sends it anew.
    for (const std::string& f : graph_.friendsOf(c.userId))
        if (const int status = statusOf(f); status != wire::kStatusOffline)
            answer(c, wire::FriendStatus{f, status});
}

void SocialService::onSetStatus(const SocialCaller& c, const std::string& op, const wire::SetStatus& m,
                                Clock::time_point now) {
    if (!presence_.isSubscribed(c.userId, c.id))
        return fail(c, op, wire::kOperationInvalid, "subscribe to invitationsChannel first");
    // Taken before the comparison below, so setting the same status again also uses up allowance,
    // though it is announced to nobody.
    if (!statusByUser_.take(c.userId, now))
        return fail(c, op, wire::kRateLimited, "status changed too often; wait a few seconds");
    if (!presence_.setStatus(c.userId, m.status)) return;
    announceStatus(c.userId, m.status);
    publish(SocialEvent::Kind::Status, c.userId, {}, m.status);
}

void SocialService::onPrivateMessage(const SocialCaller& c, const std::string& op, const wire::SendPrivateMessage& m,
                                     Clock::time_point now) {
    const std::string to = otherUser(c, op, m.toUserId);
    if (to.empty()) return;
    // Friendship and presence are checked before the windows, so a message refused for either
    // costs no allowance.
    if (!graph_.areFriends(c.userId, to)) return fail(c, op, wire::kNotAFriend, "not a friend");
    if (!isOnline(to)) return fail(c, op, wire::kUserOffline, "that friend is offline");
    if (!messagesBySender_.take(c.userId, now))
        return fail(c, op, wire::kRateLimited, "too many private messages; wait a few seconds");
    if (!messagesByReceiver_.take(to, now))
        return fail(c, op, wire::kRateLimited, "that friend gets too many private messages; wait a few seconds");
    // The friend may be connected here and elsewhere at once, so both ways are tried; deliver does
    // nothing without a connection here.
    presence_.deliver(to, OutboundFrame::of(wire::PrivateMessage{c.userId, m.text}));
    if (remote_.isOnline(to)) publish(SocialEvent::Kind::Message, c.userId, to, 0, m.text);
}

}  // namespace parvanta::server
