// The social services: presence, private messages, friend requests and
// friendships, the leaderboard and usage events. All of its state lives on
// one strand of its own, so none of it needs a lock; sessions post requests
// here and never wait. Answers and deliveries go to connections through
// their Peer, as the rooms send. What must survive a restart is handed to
// the store, and its acknowledgement (friendAdded, friendRemoved,
// usageStored, a score in the leaderboard) comes only once the store has
// committed it.
//
// With several processes (social_bus.h) each one keeps its own users'
// connections and tells the others over the bus what they did; the
// friendships every process holds in memory follow the lines each stored
// friendship sends, and the leaderboard lives in the SharedRanking.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "io_pool.h"
#include "room_service.h"
#include "social_bus.h"
#include "social_event.h"
#include "social_friend_graph.h"
#include "social_presence.h"
#include "social_ranking.h"
#include "social_rate_limit.h"
#include "social_remote_presence.h"
#include "social_shared_ranking.h"
#include "social_store.h"
#include "wire/social_messages.h"

namespace parvanta::server {

// Who asks: a connection whose hello proved its user id with its secret.
struct SocialCaller {
    PeerId id = 0;
    std::shared_ptr<Peer> peer;
    std::string userId;
    std::string nickName;
};

// The rates of docs/protocol.md "Social services".
struct SocialLimits {
    using Duration = std::chrono::steady_clock::duration;
    int messagesPerSender = 20;
    int messagesPerReceiver = 40;
    Duration messageWindow = std::chrono::seconds(10);
    int requestsPerSender = 10;
    int requestsPerReceiver = 20;
    Duration requestWindow = std::chrono::minutes(1);
    std::size_t requestsWaitingPerReceiver = 32;
    Duration requestLifetime = std::chrono::minutes(10);
    int statusChangesPerUser = 10;
    Duration statusWindow = std::chrono::seconds(10);
    int usageBatchesPerConnection = 10;
    Duration usageWindow = std::chrono::minutes(1);
    int leaderboardsPerConnection = 5;
    Duration leaderboardWindow = std::chrono::seconds(10);
    // Reported scores and changed nicks wait this long at most, and each
    // user's is written at most once in it: the latest wins.
    Duration scoreFlush = std::chrono::seconds(3);
    // With several processes: each says it is there this often, and the
    // users of one not heard for presenceTtl go offline for their friends.
    Duration presenceRenew = std::chrono::seconds(2);
    Duration presenceTtl = std::chrono::seconds(7);
};

// What connects the service to the other processes; empty members are the
// lone process's own (SoloSocialBus, LocalRanking).
struct SocialReach {
    std::unique_ptr<SocialBus> bus;
    std::unique_ptr<SharedRanking> ranking;
};

class SocialService {
public:
    using Clock = std::chrono::steady_clock;

    // Reads the stored friendships and nicks at once.
    SocialService(IoPool& pool, SocialStore& store, SocialLimits limits = {}, SocialReach reach = {});

    // Any thread. `op` is the request's kind, as socialFailed names it.
    void handle(SocialCaller caller, std::string op, wire::SocialRequestMessage request);
    // A connection that made social requests has gone.
    void connectionGone(PeerId id, std::string userId);
    // The nick a user now goes by (hello, setPlayer), kept for its friends' lists.
    void nickChanged(std::string userId, std::string nickName);

    void startSweeps();
    void stopSweeps();
    // The scores and nicks still waiting for their flush, handed to the
    // store. Only once no thread runs the strand (the server has stopped).
    void writeWaitingAtExit() { flushWaiting(); }

private:
    using Strand = asio::strand<Executor>;

    template <class Work>
    void onStrand(Work&& work) {
        asio::post(strand_, std::forward<Work>(work));
    }
    void answer(const SocialCaller& caller, const wire::ServerMessage& message);
    void fail(const SocialCaller& caller, const std::string& op, short code, const std::string& why);
    void rememberNick(const std::string& userId, const std::string& nickName);
    std::string nickOf(const std::string& userId) const;
    wire::Friend friendOf(const std::string& userId) const;
    // To every subscribed connection of both users, and to the caller's
    // connection when it is not one of them.
    void tellBoth(const SocialCaller& caller, const std::string& other, const wire::ServerMessage& toCaller,
                  const wire::ServerMessage& toOther);
    // To the user's friends on this process.
    void announceStatus(const std::string& userId, int status);
    // Its status here, or elsewhere when it has no subscribed connection here.
    int statusOf(const std::string& userId) const;
    bool isOnline(const std::string& userId) const;
    void sweep();

    // social_bus_events.cpp: what the other processes tell, and what this one tells them.
    void publish(SocialEvent::Kind kind, std::string user = {}, std::string other = {}, int number = 0,
                 std::string text = {});
    void publishOwnStatuses();
    // The bus is back: what was said meanwhile is lost, so this process asks
    // again and reads the friendships others stored meanwhile.
    void rejoin();
    void onBusLine(const std::string& line);
    void onRemoteStatus(const SocialEvent& e, Clock::time_point now);
    void onRemoteFriendship(const SocialEvent& e);
    void renewPresence();

    // social_service.cpp: presence and private messages.
    void onSubscribe(const SocialCaller& c, const std::string& op, const wire::Subscribe& m);
    void onSetStatus(const SocialCaller& c, const std::string& op, const wire::SetStatus& m, Clock::time_point now);
    void onPrivateMessage(const SocialCaller& c, const std::string& op, const wire::SendPrivateMessage& m,
                          Clock::time_point now);
    // social_friends.cpp: requests and friendships.
    void onFriendRequest(const SocialCaller& c, const std::string& op, const wire::RequestFriend& m,
                         Clock::time_point now);
    void onFriendAnswer(const SocialCaller& c, const std::string& op, const wire::AnswerFriendRequest& m,
                        Clock::time_point now);
    void onRemoveFriend(const SocialCaller& c, const std::string& op, const wire::RemoveFriend& m);
    void onListFriends(const SocialCaller& c);
    SocialStore::Done afterFriendshipStored(const SocialCaller& c, const std::string& op, const std::string& other,
                                            bool added);
    // social_scores.cpp: the leaderboard.
    void onReportScore(const SocialCaller& c, const wire::ReportScore& m, Clock::time_point now);
    void onShowLeaderboard(const SocialCaller& c, const std::string& op, Clock::time_point now);
    // Writes what waits at the end of the flush period.
    void scheduleFlush(Clock::time_point now);
    void flushWaiting();
    void writeWaitingNicks();
    // social_usage.cpp
    void onUsage(const SocialCaller& c, const std::string& op, const wire::ReportUsage& m, Clock::time_point now);
    // The id a request names, as the server spells ids; empty (with the
    // caller told why) when it cannot be a user or is the caller itself.
    std::string otherUser(const SocialCaller& c, const std::string& op, const std::string& named);

    const SocialLimits limits_;
    SocialStore& store_;
    Strand strand_;
    asio::steady_timer sweeper_;
    bool sweeping_ = false;
    FriendGraph graph_;
    SocialPresence presence_;
    const std::string origin_;  // this process's run on the bus
    std::unique_ptr<SocialBus> bus_;
    RemotePresence remote_;
    asio::steady_timer renewer_;
    std::unordered_map<std::string, std::string> nicks_;
    WindowLimit<std::string> messagesBySender_;
    WindowLimit<std::string> messagesByReceiver_;
    WindowLimit<std::string> requestsBySender_;
    WindowLimit<std::string> requestsByReceiver_;
    WindowLimit<std::string> statusByUser_;
    WindowLimit<PeerId> usageByConnection_;
    WindowLimit<PeerId> leaderboardByConnection_;
    // Scores in the ranking are stored ones; reports wait in scoresWaiting_
    // until the next flush.
    std::unique_ptr<SharedRanking> ranking_;
    std::unordered_map<std::string, std::int32_t> scoresWaiting_;
    std::unordered_map<std::string, std::string> nicksWaiting_;
    asio::steady_timer scoreFlusher_;
    bool flushScheduled_ = false;
    Clock::time_point lastFlush_{};
};

}  // namespace parvanta::server
