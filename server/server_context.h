// What every connection of one server shares. Rooms live on the room
// strands (each room on the strand its name hashes to, each strand on one
// worker thread), random joins go through the matchmaker, and the accept
// loop runs on the control thread; each session lives on one worker and
// posts to the others.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>

#include "connection_limits.h"
#include "directory_service.h"
#include "identity_registry.h"
#include "join_guesses.h"
#include "metrics.h"
#include "options.h"
#include "pending_requests.h"
#include "redis_client.h"
#include "room_quota.h"
#include "room_strands.h"
#include "session_registry.h"
#include "social_redis.h"
#include "social_service.h"
#include "social_store.h"
#include "social_usage_endpoint.h"
#include "static_files.h"

namespace parvanta::server {

using tcp = asio::ip::tcp;

// Friendships outlive a restart, so the bindings that prove who may use
// them must too: without --identity-file they are kept beside the database.
// (In memory only, anyone could bind a user's id with a secret of his own
// after a restart and take over that user's friends.)
inline std::filesystem::path identityFileOf(const ServerOptions& o) {
    if (!o.identityFile.empty()) return o.identityFile;
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) throw StoreError("cannot create the data folder " + o.dataDir + ": " + ec.message());
    return std::filesystem::path(o.dataDir) / "identities.txt";
}

inline SocialLimits socialLimitsOf(const ServerOptions& o) {
    SocialLimits limits;
    limits.requestLifetime = std::chrono::milliseconds(o.friendRequestTtlMs);
    limits.scoreFlush = std::chrono::milliseconds(o.scoreFlushMs);
    return limits;
}

inline std::unique_ptr<RedisClient> redisOf(const ServerOptions& o, IoPool& pool) {
    return o.redis ? std::make_unique<RedisClient>(pool.control().get_executor(), *o.redis) : nullptr;
}

// With Redis, the social services of every process meet there.
inline SocialReach socialReachOf(RedisClient* redis) {
    if (!redis) return {};
    return SocialReach{std::make_unique<RedisSocialBus>(*redis), std::make_unique<RedisRanking>(*redis)};
}

inline std::shared_ptr<SharedIdentities> sharedIdentitiesOf(RedisClient* redis) {
    return redis ? std::make_shared<RedisIdentities>(*redis) : nullptr;
}

struct ServerContext {
    ServerContext(const ServerOptions& o, IoPool& pool)
        : options(o), redis(redisOf(o, pool)),
          identities(o.maxIdentities, identityFileOf(o), o.newIdentitiesPerPrefix, sharedIdentitiesOf(redis.get())),
          quota(RoomQuotaLimits{o.maxRooms, o.maxRoomsPerConnection, o.maxRoomsPerAddress, o.maxRoomsPerPrefix}),
          strands(pool, o.roomStrands, RoomServiceLimits{o.maxPlayerTtlMs, o.maxEmptyRoomTtlMs}, quota, metrics),
          files(o.webRoot.empty() ? nullptr : std::make_unique<const StaticFiles>(o.webRoot)),
          limits(ConnectionCaps{o.maxConnections, o.maxConnectionsPerAddress, o.maxConnectionsPerPrefix}, metrics),
          guesses(JoinGuessLimits{o.joinMissesFree, std::chrono::milliseconds(o.joinMissForgiveMs),
                                  std::chrono::milliseconds(o.joinMissFirstWaitMs),
                                  std::chrono::milliseconds(o.joinMissLongestWaitMs)}),
          usage(o), store(std::make_unique<SocialStore>(o.dataDir)), social(pool, *store, socialLimitsOf(o), socialReachOf(redis.get())) {
        if (!redis) return;
        // Each time Redis is there (again), it learns this process's bindings.
        redis->observe([this](bool up) {
            if (up) identities.shareKnown();
        });
        directory = std::make_unique<DirectoryService>(pool.control().get_executor(), *redis,
                                                       DirectorySelf{o.processId, o.publicUrl},
                                                       std::chrono::milliseconds(o.directoryRenewMs));
        strands.matchmaker().shareWith(directory.get());
    }
    // The threads have stopped. The Redis client goes first: it answers what
    // is still pending to the directory, identities and social services,
    // which must still be there (and none of them calls it once it is gone).
    // Then what the social strand still holds goes to the store, and the
    // store goes (what it still commits is answered through the social
    // strand, which must be there to take it).
    ~ServerContext() {
        redis.reset();
        social.writeWaitingAtExit();
        store.reset();
    }

    const ServerOptions& options;
    // With --redis only: the shared Redis, on the control context (null as
    // one process alone); made first, as the identities and the social
    // services use it, and gone first (see the destructor).
    std::unique_ptr<RedisClient> redis;
    IdentityRegistry identities;  // any thread: asked by each session's hello
    Metrics metrics;
    RoomQuota quota;
    RoomStrands strands;  // after `metrics` and `quota`, which it uses
    std::unique_ptr<const StaticFiles> files;  // read-only, any thread; null without --web
    ConnectionLimits limits;  // after `metrics`, which it counts into
    JoinGuesses guesses;  // any thread: asked by sessions, told by the room strands
    SessionRegistry sessions;
    PendingRequests pending;  // connections still sending their HTTP request
    std::atomic<PeerId> nextPeer{1};
    std::atomic<Ticket> nextTicket{1};
    std::atomic<bool> stopping{false};
    const UsageEndpoint usage;  // throws at start when it is on without a usable token
    std::unique_ptr<SocialStore> store;  // throws at start when the database cannot be used
    SocialService social;  // after `store`, which it reads at start
    // With --redis only: this process's part of the directory, on the control context.
    std::unique_ptr<DirectoryService> directory;
};

// Reads one HTTP request from a fresh connection: an upgrade becomes a
// WebSocket session, anything else is answered (/metrics, /healthz, the
// client's files) and closed.
// `slot` is the connection's place under the caps, held until its socket goes.
void startHttpSession(ServerContext& context, tcp::socket socket, std::unique_ptr<ConnectionLimits::Slot> slot);

}  // namespace parvanta::server
