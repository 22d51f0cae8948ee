// The server's client of the shared Redis (--redis redis://HOST:PORT), on
// one executor of the server's own loop (no thread of its own, no blocking
// call): hiredis' async API driven by redis_asio_adapter.
//
// Two connections: one for commands, one for SUBSCRIBE/PSUBSCRIBE (a
// subscribed Redis connection takes no other command). Both come back by
// themselves after a wait that grows while Redis is gone (RedisTimings);
// the subscriptions are made again each time the second one comes back.
//
// Threads: every public call may come from any thread (it is carried to
// the client's executor). Every handler runs on the client's executor:
// post to your own strand from it when the reply touches your state.
//
// Failure: a command sent while Redis is down, or lost with its connection,
// gets its handler called with no reply (std::nullopt), never silence; a
// reply of Redis' own error is a RedisReply of Type::Error. Nothing is
// queued for later: a caller that needs the directory refuses or falls
// back at once, and learns from the state observers when Redis is back.
//
// Lifetime: the client outlives the loop that runs it (the server's
// context); stop() or the destructor, on the client's executor or after
// the loop stopped, answers what is pending with no reply.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io_pool.h"
#include "redis_address.h"
#include "redis_connection.h"
#include "redis_reply.h"

namespace parvanta::server {

class RedisClient {
public:
    using ReplyHandler = std::function<void(std::optional<RedisReply> reply)>;
    using MessageHandler = std::function<void(const std::string& channel, const std::string& payload)>;
    using StateObserver = std::function<void(bool up)>;
    using ObserverId = std::uint64_t;

    RedisClient(Executor executor, RedisAddress address, RedisTimings timings = {});
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Connects (and keeps reconnecting); logs redis_up / redis_down once
    // per change of state.
    void start();
    void stop();

    // Both connections are up. Any thread; a hint only, since the answer
    // may change before the next command is sent.
    bool up() const { return up_.load(std::memory_order_relaxed); }
    const RedisAddress& address() const { return address_; }

    // One command, its words as they are (binary safe: no quoting, no
    // formatting). `onReply` may be empty when the answer does not matter.
    void command(std::vector<std::string> words, ReplyHandler onReply = {});
    void publish(const std::string& channel, const std::string& payload, ReplyHandler onReply = {});
    // MULTI, the commands, EXEC, sent together so no other caller's command
    // falls between them; `onReply` gets EXEC's answer (an array of each
    // command's reply), or nothing when Redis is down or the connection went.
    void transaction(std::vector<std::vector<std::string>> commands, ReplyHandler onReply = {});

    // One handler per channel (or pattern); subscribing again replaces it.
    // A PSUBSCRIBE handler is given the channel the message came on.
    // Messages published while the subscriber connection was down are lost:
    // Redis keeps none.
    void subscribe(const std::string& channel, MessageHandler onMessage);
    void psubscribe(const std::string& pattern, MessageHandler onMessage);
    void unsubscribe(const std::string& channel);
    void punsubscribe(const std::string& pattern);

    // Called with the new state at each change (both up / either down), on
    // the client's executor; the first call tells how the first attempt went.
    ObserverId observe(StateObserver observer);
    void forget(ObserverId id);

private:
    static void onReply(struct redisAsyncContext* context, void* reply, void* handler);
    static void onMessage(struct redisAsyncContext* context, void* reply, void* client);

    void send(const std::vector<std::string>& words, ReplyHandler onReply);
    void listen(const char* verb, const std::string& name);
    void connectionState(bool up, const std::string& reason);
    void subscriberState(bool up, const std::string& reason);
    void tell(const std::string& reason);
    void beat();

    Executor executor_;
    RedisAddress address_;
    RedisTimings timings_;
    RedisConnection commands_;
    RedisConnection subscriber_;
    asio::steady_timer heartbeat_;
    std::map<std::string, MessageHandler> channels_;
    std::map<std::string, MessageHandler> patterns_;
    std::map<ObserverId, StateObserver> observers_;
    std::atomic<ObserverId> nextObserver_{1};  // observe() may come from any thread
    std::atomic<bool> up_{false};
    std::optional<bool> told_;  // the state the log and the observers last heard
    std::optional<std::chrono::steady_clock::time_point> pingSent_;  // the unanswered heartbeat, if any
    bool commandsHeard_ = false;  // each connection told its first state since start()
    bool subscriberHeard_ = false;
    bool running_ = false;
};

}  // namespace parvanta::server
