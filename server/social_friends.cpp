// The friend requests and friendships of SocialService.
#include "social_service.h"

#include "log.h"

namespace parvanta::server {

// The checks that only read the graph come first, so a request refused by them uses up no
// allowance. The sender's window is charged before the receiver's, so a request stopped at the
// receiver's window has still counted against its sender.
void SocialService::onFriendRequest(const SocialCaller& c, const std::string& op, const wire::RequestFriend& m,
                                    Clock::time_point now) {
    const std::string to = otherUser(c, op, m.toUserId);
    if (to.empty()) return;
    if (graph_.areFriends(c.userId, to)) return fail(c, op, wire::kOperationInvalid, "already friends");
    if (graph_.countOf(c.userId) >= wire::kMaxFriends) return fail(c, op, wire::kOperationInvalid, "your friends list is full");
    if (graph_.countOf(to) >= wire::kMaxFriends) return fail(c, op, wire::kOperationInvalid, "their friends list is full");
    if (!requestsBySender_.take(c.userId, now))
        return fail(c, op, wire::kRateLimited, "too many friend requests; wait a minute");
    if (!requestsByReceiver_.take(to, now))
        return fail(c, op, wire::kRateLimited, "that user gets too many friend requests; wait a minute");
    // The request is recorded before it is published, and a refusal here publishes nothing. A
    // repeated request renews the one that waits: the limit counts the other senders, so renewing
    // works even when the receiver is full.
    if (!graph_.addRequest(c.userId, to, now + limits_.requestLifetime, limits_.requestsWaitingPerReceiver))
        return fail(c, op, wire::kRateLimited, "too many friend requests wait for that user's answer");
    publish(SocialEvent::Kind::Request, c.userId, to);
}

void SocialService::onFriendAnswer(const SocialCaller& c, const std::string& op, const wire::AnswerFriendRequest& m,
                                   Clock::time_point now) {
    const std::string from = otherUser(c, op, m.fromUserId);
    if (from.empty()) return;
    // Taking the request removes it whether the answer is yes or no, so a second answer to it ends
    // here with kNoSuchRequest.
    if (!graph_.takeRequest(from, c.userId, now))
        return fail(c, op, wire::kNoSuchRequest, "no friend request from that user waits (or it expired)");
    publish(SocialEvent::Kind::RequestTaken, from, c.userId);
    if (!m.accept) return;
    // Friendships and list sizes may have changed while the request waited, so what was checked
    // when it was made is checked again.
    if (graph_.areFriends(c.userId, from)) return fail(c, op, wire::kOperationInvalid, "already friends");
    if (graph_.countOf(c.userId) >= wire::kMaxFriends || graph_.countOf(from) >= wire::kMaxFriends)
        return fail(c, op, wire::kOperationInvalid, "a friends list is full");
    graph_.add(c.userId, from);
    writeWaitingNicks();  // in the same commit or before: the new friends' lists show them
    store_.addFriendship(c.userId, from, afterFriendshipStored(c, op, from, true));
}

// The graph changes at once, so a second answer or request meets the
// change; both users are told once the store holds it, and a change the
// store refused is taken back.
SocialStore::Done SocialService::afterFriendshipStored(const SocialCaller& c, const std::string& op,
                                                       const std::string& other, bool added) {
    // The callback outlives the handler that made it, so it holds copies of the caller, the op and
    // the other user. The store's answer is brought to the strand before the graph is touched.
    return [this, c, op, other, added](bool committed) {
        onStrand([this, c, op, other, added, committed] {
            if (!committed) {
                if (added) graph_.remove(c.userId, other);
                else graph_.add(c.userId, other);
                return fail(c, op, wire::kSocialUnavailable, "the friendship could not be stored; try again later");
            }
            LogLine(LogLevel::Info, added ? "friendship_added" : "friendship_removed")
                .kv("user", c.userId)
                .kv("friend", other);
            publish(SocialEvent::Kind::Friendship, c.userId, other, added ? 1 : 0);
            // Each side gets the other's entry: the caller is sent `other`, and `other` is sent
            // the caller.
            if (added) tellBoth(c, other, wire::FriendAdded{friendOf(other)}, wire::FriendAdded{friendOf(c.userId)});
            else tellBoth(c, other, wire::FriendRemoved{other}, wire::FriendRemoved{c.userId});
        });
    };
}

void SocialService::onRemoveFriend(const SocialCaller& c, const std::string& op, const wire::RemoveFriend& m) {
    const std::string other = otherUser(c, op, m.userId);
    if (other.empty()) return;
    if (!graph_.areFriends(c.userId, other)) return fail(c, op, wire::kNotAFriend, "not a friend");
    graph_.remove(c.userId, other);
    // The false makes the callback put the pair back if the store refuses the removal.
    store_.removeFriendship(c.userId, other, afterFriendshipStored(c, op, other, false));
}

void SocialService::onListFriends(const SocialCaller& c) {
    wire::FriendList list;
    for (const std::string& f : graph_.friendsOf(c.userId)) {
        // The set has no order, so if it held more than kMaxFriends, which friends are left out
        // would not be fixed.
        if (list.friends.size() >= wire::kMaxFriends) break;
        list.friends.push_back(friendOf(f));
    }
    answer(c, list);
}

}  // namespace parvanta::server
