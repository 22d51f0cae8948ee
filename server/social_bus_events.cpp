// The social bus side of SocialService: what this process tells the others
// about its own users, and what it does with what they tell. Another
// process's line acts only on this process's connections and memory; what
// must be stored was stored by the process that sent it.
#include "social_service.h"

#include "log.h"

namespace parvanta::server {

void SocialService::publish(SocialEvent::Kind kind, std::string user, std::string other, int number,
                            std::string text) {
    bus_->publish(encodeSocialEvent(
        SocialEvent{kind, origin_, std::move(user), std::move(other), number, std::move(text)}));
}

// A process that (re)joins knows nobody elsewhere: it asks, and everyone
// answers with its own users.
void SocialService::publishOwnStatuses() {
    presence_.forEachUser([this](const std::string& user, int status) {
        publish(SocialEvent::Kind::Status, user, {}, status);
    });
}

// Friendships ended meanwhile stay in memory until the next start: taking
// pairs away here could take one this process has just added and not yet stored.
void SocialService::rejoin() {
    publish(SocialEvent::Kind::Ask);
    publishOwnStatuses();
    store_.friendships([this](std::optional<std::vector<std::pair<std::string, std::string>>> pairs) {
        if (!pairs) return;
        onStrand([this, pairs = std::move(*pairs)] {
            std::size_t learnt = 0;
            for (const auto& [a, b] : pairs)
                if (!graph_.areFriends(a, b)) graph_.add(a, b), ++learnt;
            if (learnt > 0) LogLine(LogLevel::Info, "friendships_reread").kv("learnt", learnt);
        });
    });
}

void SocialService::onBusLine(const std::string& line) {
    std::string why;
    const auto event = decodeSocialEvent(line, why);
    if (!event) {
        LogLine(LogLevel::Warn, "social_bus_line_dropped").kv("why", why).kv("bytes", line.size());
        return;
    }
    if (event->origin == origin_) return;  // the bus echoes our own
    const auto now = Clock::now();
    remote_.heard(event->origin, now);
    using Kind = SocialEvent::Kind;
    switch (event->kind) {
    case Kind::Alive: return;
    case Kind::Ask: return publishOwnStatuses();
    case Kind::Status: return onRemoteStatus(*event, now);
    case Kind::Message:
        presence_.deliver(event->other, OutboundFrame::of(wire::PrivateMessage{event->user, event->text}));
        return;
    case Kind::Request:
        // The sender's process counted its rates; the waiting bound holds here too.
        graph_.addRequest(event->user, event->other, now + limits_.requestLifetime, limits_.requestsWaitingPerReceiver);
        return;
    case Kind::RequestTaken: graph_.takeRequest(event->user, event->other, now); return;
    case Kind::Friendship: return onRemoteFriendship(*event);
    case Kind::Nick:
        // Kept in memory only: the sender's process stored it.
        nicks_[event->user] = event->text;
        return;
    }
}

void SocialService::onRemoteStatus(const SocialEvent& e, Clock::time_point now) {
    const int before = statusOf(e.user);
    remote_.setStatus(e.origin, e.user, e.number, now);
    if (presence_.hasConnection(e.user)) return;  // its friends here see its status here
    if (const int after = statusOf(e.user); after != before) announceStatus(e.user, after);
}

void SocialService::onRemoteFriendship(const SocialEvent& e) {
    const bool added = e.number == 1;
    if (added == graph_.areFriends(e.user, e.other)) return;
    if (added) {
        graph_.add(e.user, e.other);
        presence_.deliver(e.user, OutboundFrame::of(wire::FriendAdded{friendOf(e.other)}));
        presence_.deliver(e.other, OutboundFrame::of(wire::FriendAdded{friendOf(e.user)}));
    } else {
        graph_.remove(e.user, e.other);
        presence_.deliver(e.user, OutboundFrame::of(wire::FriendRemoved{e.other}));
        presence_.deliver(e.other, OutboundFrame::of(wire::FriendRemoved{e.user}));
    }
}

// Says this process is there, and lets the users of silent ones go.
void SocialService::renewPresence() {
    publish(SocialEvent::Kind::Alive);
    const auto now = Clock::now();
    for (const std::string& user : remote_.dropSilent(now, limits_.presenceTtl)) {
        if (presence_.hasConnection(user) || remote_.isOnline(user)) continue;
        announceStatus(user, wire::kStatusOffline);
    }
    if (!sweeping_) return;
    renewer_.expires_after(limits_.presenceRenew);
    renewer_.async_wait([this](boost::system::error_code ec) {
        if (!ec && sweeping_) renewPresence();
    });
}

}  // namespace parvanta::server
