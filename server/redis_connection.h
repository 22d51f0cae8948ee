// One connection to Redis that comes back by itself: when Redis refuses,
// drops or never answers the connection, the next attempt follows after a
// wait that doubles from `firstRetry` up to `longestRetry` (RedisTimings), so a Redis that
// is gone costs a few attempts a second at most and one that is back is
// found again within `longestRetry`.
//
// Single-threaded: every call, and every handler, on the executor it was made for.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <string>

#include "io_pool.h"
#include "redis_address.h"

struct redisAsyncContext;

namespace parvanta::server {

struct RedisTimings {
    std::chrono::milliseconds firstRetry{100};
    std::chrono::milliseconds longestRetry{2000};
    std::chrono::milliseconds connectTimeout{2000};  // a Redis that accepts nothing in time is retried
    // RedisClient's heartbeat: a PING this often, and a Redis that leaves
    // one unanswered for `silentLimit` is taken for gone (a hung process or
    // a network that drops packets closes no connection).
    std::chrono::milliseconds heartbeat{1000};
    std::chrono::milliseconds silentLimit{3000};
};

class RedisConnection {
public:
    // `onState(true)` once connected, `onState(false, reason)` when a
    // connection that was up is lost or when the first attempt after start()
    // fails; it may run inside hiredis, so it must not free this connection.
    using StateHandler = std::function<void(bool up, const std::string& reason)>;

    RedisConnection(Executor executor, RedisAddress address, RedisTimings timings, StateHandler onState);
    // Frees the context: hiredis answers what is still pending with no reply.
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    void start();
    // Closes the connection and makes no new one.
    void stop();
    // Closes the connection (a Redis that stopped answering) and connects again after the first wait.
    void drop();

    bool up() const { return up_; }
    // The connected context, or null while down; valid until the next return to the loop.
    redisAsyncContext* context() const { return up_ ? context_ : nullptr; }

private:
    static void onConnect(const redisAsyncContext* context, int status);
    static void onFirstAnswer(redisAsyncContext* context, void* reply, void* unused);
    void connect();
    void connectTo(const std::string& ip);
    void freed();
    void retryLater(const std::string& reason);

    Executor executor_;
    RedisAddress address_;
    RedisTimings timings_;
    StateHandler onState_;
    asio::ip::tcp::resolver resolver_;
    asio::steady_timer retryTimer_;
    asio::steady_timer connectTimer_;
    redisAsyncContext* context_ = nullptr;
    std::chrono::milliseconds nextWait_{0};
    std::string lastError_;
    bool up_ = false;
    bool resolving_ = false;
    bool reported_ = false;  // the first outcome since start() was told
    bool stopped_ = true;
};

}  // namespace parvanta::server
