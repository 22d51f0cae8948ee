// The social services' shared parts kept in the deployment's Redis
// (--redis), through the server's RedisClient:
//
//   RedisSocialBus     the channel parvanta:social, one line a message
//   RedisRanking       the sorted set parvanta:leaderboard
//   RedisIdentities    the strings parvanta:identity:<user id> = salt<TAB>hash,
//                      never expiring, set with NX so the first binding wins
//
// Each answers with nothing (and the caller refuses) while Redis is away;
// the client comes back by itself, and then the bus asks every process for
// its users again and the ranking writes what it could not.
//
// These outlive the client: the server context ends it first, so its
// observers and last replies still find them, and they never call it as
// they go.
#pragma once

#include <mutex>
#include <unordered_map>

#include "identity_shared.h"
#include "redis_client.h"
#include "social_bus.h"
#include "social_shared_ranking.h"

namespace parvanta::server {

class RedisSocialBus final : public SocialBus {
public:
    static constexpr const char* kChannel = "parvanta:social";

    explicit RedisSocialBus(RedisClient& redis) : redis_(redis) {}
    void listen(Listener listener) override;
    void publish(std::string line) override;
    bool reachable() const override { return redis_.up(); }

private:
    RedisClient& redis_;
    bool wasUp_ = false;  // on the client's executor
};

class RedisRanking final : public SharedRanking {
public:
    static constexpr const char* kKey = "parvanta:leaderboard";

    explicit RedisRanking(RedisClient& redis);
    void set(const Scores& scores) override;
    void show(const std::string& userId, std::size_t count, Answer answer) override;

private:
    void write(Scores scores);
    void writeUnwritten();

    RedisClient& redis_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::int32_t> unwritten_;  // stored, but Redis was away
};

class RedisIdentities final : public SharedIdentities {
public:
    static constexpr const char* kKeyPrefix = "parvanta:identity:";

    explicit RedisIdentities(RedisClient& redis) : redis_(redis) {}
    void find(const std::string& userId, Answer answer) override;
    void claim(IdentityBinding offered, Answer answer) override;

private:
    RedisClient& redis_;
};

}  // namespace parvanta::server
