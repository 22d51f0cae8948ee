/*
 * Random joins are matched to a room on the matchmaker's strand, then posted to the strand that
 * owns it; with no local match they go on to the shared directory, if one is set, or fail. Each
 * room strand also sweeps itself on a timer, which updates the shared gauges and stamps the
 * heartbeat that lags() compares with the clock.
 */
#include "room_strands.h"

#include "log.h"

namespace parvanta::server {

namespace {

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

void Matchmaker::joinRandom(Caller caller, JoinRequest request, Ticket ticket) {
    asio::post(strand_, [this, caller = std::move(caller), request = std::move(request), ticket]() mutable {
        const std::optional<RandomJoinCandidate> room =
            index_.take(request.random.expected, request.random.maxPlayers, request.tried);
        if (!room && shared_) return joinElsewhere(std::move(caller), std::move(request), ticket);
        if (!room) return noRandomMatch(caller, ticket);
        request.name = room->room;
        // The index hears of room changes through posted work, so the chosen room may have changed
        // by the time this join runs on its own strand.
        strands_.post(room->strand, [caller = std::move(caller), request = std::move(request), ticket](
                                        RoomService& rooms) { rooms.join(caller, request, ticket, Clock::now()); });
    });
}

void Matchmaker::noRandomMatch(const Caller& caller, Ticket ticket) {
    caller.peer->deliver(OutboundFrame::of(
        wire::OpFailed{wire::FailedOp::JoinRandom, wire::kNoRandomMatchFound, "no open room matches"}));
    // The frame is for the client; this hands the ticket back to the peer, since a session holds
    // its frames until its join is answered.
    caller.peer->seated(ticket, -1, {});
}

// The client is sent to the room's process, which seats it (or not) by name.
void Matchmaker::joinElsewhere(Caller caller, JoinRequest request, Ticket ticket) {
    const PropertyTable expected = request.random.expected;
    shared_->findOpen(expected, request.random.maxPlayers, request.tried,
                      [caller = std::move(caller), ticket](std::optional<RemoteCandidate> remote) {
                          if (!remote) return noRandomMatch(caller, ticket);
                          caller.peer->deliver(OutboundFrame::of(wire::OpFailed{
                              wire::FailedOp::JoinRandom, wire::kRoomElsewhere,
                              "room \"" + remote->room + "\" is on another server", remote->room, remote->server}));
                          caller.peer->seated(ticket, -1, {});
                      });
}

void Matchmaker::list(const RandomJoinCandidate& room) {
    // The lambda copies the room because it may run after the caller's reference is gone; the
    // shared directory is called at once, on the caller's thread.
    asio::post(strand_, [this, room] { index_.list(room); });
    if (shared_) shared_->listOpen(room);
}

void Matchmaker::unlist(const std::string& room) {
    asio::post(strand_, [this, room] { index_.unlist(room); });
    if (shared_) shared_->unlistOpen(room);
}

void Matchmaker::held(const std::string& room) {
    if (shared_) shared_->held(room);
}

void Matchmaker::released(const std::string& room) {
    if (shared_) shared_->released(room);
}

void Matchmaker::retryRandom(Caller caller, JoinRequest request, Ticket ticket) {
    joinRandom(std::move(caller), std::move(request), ticket);
}

RoomStrands::RoomStrands(IoPool& pool, int count, const RoomServiceLimits& limits, RoomQuota& quota,
                         Metrics& metrics)
    : metrics_(metrics), matchmaker_(pool, *this) {
    // Handlers keep references to a RoomStrand, so each sits behind a unique_ptr and stays put as
    // the vector grows.
    for (int i = 0; i < count; ++i)
        strands_.push_back(std::make_unique<RoomStrand>(pool.worker(i), RoomStrandId{i, count}, limits,
                                                        quota, matchmaker_));
}

void RoomStrands::startSweeps(std::chrono::milliseconds period) {
    period_ = period;
    sweeping_ = true;
    for (auto& s : strands_) {
        // Without this first stamp lastBeat would still be 0, and lags() would report nearly the
        // whole clock reading until the first sweep ran.
        s->lastBeat = nowNs();
        asio::post(s->strand, [this, &s = *s] { sweep(s); });
    }
}

void RoomStrands::stopSweeps() {
    sweeping_ = false;
    // The timer is used on its strand, so the cancel is posted there; a wait that has already
    // expired is ended by the sweeping_ check instead.
    for (auto& s : strands_) asio::post(s->strand, [&s = *s] { s.sweeper.cancel(); });
}

void RoomStrands::sweep(RoomStrand& s) {
    s.lastBeat = nowNs();
    s.rooms.sweep(Clock::now());
    const RoomServiceStats stats = s.rooms.stats();
    // The strands add to the same gauges, so each adds only its difference: 5 rooms shown and 3
    // now adds -2, hence the signed casts.
    metrics_.rooms += static_cast<std::int64_t>(stats.rooms) - static_cast<std::int64_t>(s.shown.rooms);
    metrics_.members += static_cast<std::int64_t>(stats.members) - static_cast<std::int64_t>(s.shown.members);
    s.shown = stats;
    if (!sweeping_) return;
    s.sweeper.expires_after(period_);
    s.sweeper.async_wait([this, &s](boost::system::error_code ec) {
        if (!ec && sweeping_) sweep(s);
    });
}

std::vector<std::chrono::milliseconds> RoomStrands::lags() const {
    std::vector<std::chrono::milliseconds> out;
    const std::int64_t now = nowNs();
    const std::int64_t period = std::chrono::duration_cast<std::chrono::nanoseconds>(period_).count();
    for (const auto& s : strands_) {
        // With a 100 ms period, a beat 130 ms ago is 30 ms behind, while one 60 ms ago gives -40
        // and counts as 0.
        const std::int64_t behind = now - s->lastBeat.load(std::memory_order_relaxed) - period;
        out.push_back(std::chrono::milliseconds(std::max<std::int64_t>(behind, 0) / 1'000'000));
    }
    return out;
}

std::chrono::milliseconds RoomStrands::lag() const {
    std::chrono::milliseconds worst{0};
    for (const auto lag : lags()) worst = std::max(worst, lag);
    return worst;
}

}  // namespace parvanta::server
