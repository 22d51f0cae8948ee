/*
 * Runs commands and subscriptions over two Redis connections and folds their two states into one
 * up or down. Public calls that touch the maps and flags are dispatched to the executor, which is
 * why these need no lock. Commands pass through send() to issue() and are answered through
 * onReply(); subscriptions live in the maps, which subscriberState() replays on each new
 * connection and onMessage() searches for the handler. Both connections report into tell(), while
 * beat() pings the command connection to notice a Redis that hangs without closing it.
 */
#include "redis_client.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <hiredis/async.h>

#include <memory>

#include "log.h"

namespace parvanta::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// False means that `fn` will not be called for this command, so `data` still belongs to the
// caller. The pointers into `words` need to last only for this call, as hiredis formats the
// command into its own buffer before returning.
bool issue(redisAsyncContext* context, const std::vector<std::string>& words, redisCallbackFn* fn, void* data) {
    if (!context || words.empty()) return false;
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    argv.reserve(words.size());
    lengths.reserve(words.size());
    for (const std::string& word : words) {
        argv.push_back(word.data());
        lengths.push_back(word.size());
    }
    return redisAsyncCommandArgv(context, fn, data, static_cast<int>(words.size()), argv.data(), lengths.data()) ==
           REDIS_OK;
}

}  // namespace

// The connections are given the member address_, since the parameter has already been moved from
// when they are built.
RedisClient::RedisClient(Executor executor, RedisAddress address, RedisTimings timings)
    : executor_(executor), address_(std::move(address)), timings_(timings),
      commands_(executor, address_, timings,
                [this](bool up, const std::string& reason) { connectionState(up, reason); }),
      subscriber_(executor, address_, timings,
                  [this](bool up, const std::string& reason) { subscriberState(up, reason); }),
      heartbeat_(executor) {}

RedisClient::~RedisClient() {
    observers_.clear();  // they may be gone already: no one hears this last "down"
    // Cleared before the connections are stopped: closing one that was up reports it down through
    // tell(), which must then stay quiet. Handlers of pending commands still run here, with no
    // reply.
    running_ = false;
    heartbeat_.cancel();
    subscriber_.stop();
    commands_.stop();
}

void RedisClient::start() {
    asio::dispatch(executor_, [this] {
        if (running_) return;
        running_ = true;
        // Forgetting the last told state makes a restart report its first outcome even when it
        // equals the one before stop().
        told_.reset();
        commandsHeard_ = subscriberHeard_ = false;
        commands_.start();
        subscriber_.start();
        beat();
    });
}

void RedisClient::stop() {
    asio::dispatch(executor_, [this] {
        running_ = false;
        heartbeat_.cancel();
        subscriber_.stop();
        commands_.stop();
    });
}

void RedisClient::command(std::vector<std::string> words, ReplyHandler onReply) {
    asio::dispatch(executor_, [this, words = std::move(words), onReply = std::move(onReply)]() mutable {
        send(words, std::move(onReply));
    });
}

void RedisClient::publish(const std::string& channel, const std::string& payload, ReplyHandler onReply) {
    command({"PUBLISH", channel, payload}, std::move(onReply));
}

void RedisClient::transaction(std::vector<std::vector<std::string>> commands, ReplyHandler onReply) {
    asio::dispatch(executor_, [this, commands = std::move(commands), onReply = std::move(onReply)]() mutable {
        // Checked once up front, so a Redis that is down gives a single empty answer. From here to
        // EXEC nothing returns to the loop, which keeps other callers' commands out of the
        // sequence.
        if (!commands_.context()) {
            if (onReply) asio::post(executor_, [onReply = std::move(onReply)] { onReply(std::nullopt); });
            return;
        }
        send({"MULTI"}, {});
        for (const std::vector<std::string>& words : commands) send(words, {});
        send({"EXEC"}, std::move(onReply));
    });
}

void RedisClient::send(const std::vector<std::string>& words, ReplyHandler onReply) {
    if (!onReply) {
        issue(commands_.context(), words, nullptr, nullptr);
        return;
    }
    // hiredis carries one raw pointer per command, so the handler goes on the heap. Ownership
    // passes to hiredis only once issue() has accepted the command; if it refuses, the unique_ptr
    // still holds the handler for the posted answer below.
    auto handler = std::make_unique<ReplyHandler>(std::move(onReply));
    if (issue(commands_.context(), words, &RedisClient::onReply, handler.get())) {
        handler.release();  // onReply takes it back
        return;
    }
    // Answered later, never inside the caller's own call.
    asio::post(executor_, [handler = std::move(handler)] { (*handler)(std::nullopt); });
}

void RedisClient::onReply(redisAsyncContext*, void* reply, void* handler) {
    // Taken back first, so the handler is freed on each way out. A null reply means the connection
    // ended before Redis answered.
    const std::unique_ptr<ReplyHandler> owned(static_cast<ReplyHandler*>(handler));
    if (!reply) return (*owned)(std::nullopt);
    (*owned)(RedisReply::from(*static_cast<redisReply*>(reply)));
}

void RedisClient::subscribe(const std::string& channel, MessageHandler onMessage) {
    asio::dispatch(executor_, [this, channel, onMessage = std::move(onMessage)]() mutable {
        // `second` is true only for a new key. Replacing the handler of a known channel sends
        // nothing, as the subscription already stands or will be made when the subscriber
        // connects.
        const bool fresh = channels_.insert_or_assign(channel, std::move(onMessage)).second;
        if (fresh) listen("SUBSCRIBE", channel);
    });
}

void RedisClient::psubscribe(const std::string& pattern, MessageHandler onMessage) {
    asio::dispatch(executor_, [this, pattern, onMessage = std::move(onMessage)]() mutable {
        const bool fresh = patterns_.insert_or_assign(pattern, std::move(onMessage)).second;
        if (fresh) listen("PSUBSCRIBE", pattern);
    });
}

void RedisClient::unsubscribe(const std::string& channel) {
    asio::dispatch(executor_, [this, channel] {
        // The handler goes at once, so a message still on its way finds no entry in the map and is
        // dropped by onMessage().
        if (channels_.erase(channel) > 0) listen("UNSUBSCRIBE", channel);
    });
}

void RedisClient::punsubscribe(const std::string& pattern) {
    asio::dispatch(executor_, [this, pattern] {
        if (patterns_.erase(pattern) > 0) listen("PUNSUBSCRIBE", pattern);
    });
}

// While the subscriber is down this sends nothing: it subscribes to every
// channel of the maps when it is back.
void RedisClient::listen(const char* verb, const std::string& name) {
    // The data is the client itself, not a heap handler as in send(): this callback runs again for
    // each message, so there is no single call after which a handler could be freed.
    issue(subscriber_.context(), {verb, name}, &RedisClient::onMessage, this);
}

// hiredis calls this for every reply on a subscribed channel or pattern:
// the (p)subscribe confirmations, the messages, and no reply at all when
// the connection goes.
void RedisClient::onMessage(redisAsyncContext*, void* reply, void* client) {
    if (!reply) return;
    const RedisReply message = RedisReply::from(*static_cast<redisReply*>(reply));
    if (message.type != RedisReply::Type::Array || message.elements.empty()) return;
    auto& self = *static_cast<RedisClient*>(client);
    const std::vector<RedisReply>& parts = message.elements;
    const auto deliver = [](const std::map<std::string, MessageHandler>& handlers, const std::string& key,
                            const std::string& channel, const std::string& payload) {
        const auto found = handlers.find(key);
        if (found == handlers.end()) return;
        const MessageHandler handler = found->second;  // it may unsubscribe itself
        handler(channel, payload);
    };
    // For a PSUBSCRIBE to news.* the parts are pmessage, news.*, news.eu and the payload: the
    // pattern finds the handler, the channel is handed to it. A confirmation is also an array, but
    // its first word matches neither branch.
    if (parts[0].text == "message" && parts.size() == 3)
        deliver(self.channels_, parts[1].text, parts[1].text, parts[2].text);
    else if (parts[0].text == "pmessage" && parts.size() == 4)
        deliver(self.patterns_, parts[1].text, parts[2].text, parts[3].text);
}

RedisClient::ObserverId RedisClient::observe(StateObserver observer) {
    // The id is drawn on the calling thread so it can be returned at once, even if the observer
    // itself is only added later on the executor.
    const ObserverId id = nextObserver_++;
    asio::dispatch(executor_, [this, id, observer = std::move(observer)]() mutable {
        observers_.emplace(id, std::move(observer));
    });
    return id;
}

void RedisClient::forget(ObserverId id) {
    asio::dispatch(executor_, [this, id] { observers_.erase(id); });
}

void RedisClient::connectionState(bool up, const std::string& reason) {
    commandsHeard_ = true;
    // A ping stamp from an earlier connection must not count as silence of the new one.
    if (up) pingSent_.reset();
    tell(reason);
}

void RedisClient::subscriberState(bool up, const std::string& reason) {
    subscriberHeard_ = true;
    if (up) {
        // Redis drops subscriptions with their connection, so both maps are replayed.
        // RedisConnection marks itself up before calling here, hence listen() finds a context.
        for (const auto& [channel, handler] : channels_) listen("SUBSCRIBE", channel);
        for (const auto& [pattern, handler] : patterns_) listen("PSUBSCRIBE", pattern);
    }
    tell(reason);
}

// One line and one round of observers per change of the pair's state, not
// per connection: a Redis that goes takes both, and says so once.
void RedisClient::tell(const std::string& reason) {
    const bool up = commands_.up() && subscriber_.up();
    // Stored ahead of the early returns, so up() turns false on stop() as well, when nobody is
    // told.
    up_.store(up, std::memory_order_relaxed);
    if (!running_ || told_ == up) return;  // stopping on purpose is no outage
    // At start the command connection may come up before the subscriber has reported. The pair is
    // not up yet, and without this wait a normal start would log redis_down first.
    if (!told_ && !(commandsHeard_ && subscriberHeard_)) return;  // the first state is of both
    told_ = up;
    if (up)
        LogLine(LogLevel::Info, "redis_up").kv("redis", address_.url());
    else
        LogLine(LogLevel::Warn, "redis_down").kv("redis", address_.url()).kv("reason", reason);
    // Because the round runs over a copy, an observer removed by another one during it is still
    // called this once.
    const std::map<ObserverId, StateObserver> observers = observers_;  // an observer may forget itself
    for (const auto& [id, observer] : observers) observer(up);
}

void RedisClient::beat() {
    if (!running_) return;
    if (commands_.up()) {
        const SteadyClock::time_point now = SteadyClock::now();
        // No second PING is sent while one is pending, so the stamp gives the age of the
        // unanswered one. With the default timings, a PING stamped at 0 s is left alone by the
        // beats at 1 s and 2 s and ends both connections at about 3 s.
        if (pingSent_ && now - *pingSent_ > timings_.silentLimit) {
            LogLine(LogLevel::Warn, "redis_silent").kv("redis", address_.url()).kv("silent_ms", timings_.silentLimit.count());
            pingSent_.reset();
            // The subscriber has no ping of its own and talks to the same Redis, so it is dropped
            // too. Commands pending on the first connection get their empty answer as it closes.
            commands_.drop();
            subscriber_.drop();
        } else if (!pingSent_) {
            pingSent_ = now;
            // Whatever comes back clears the stamp: an error reply still shows Redis alive, and no
            // reply means the connection is gone.
            send({"PING"}, [this](std::optional<RedisReply>) { pingSent_.reset(); });
        }
    }
    // Armed even while Redis is down, so pinging resumes by itself after a reconnect.
    // expires_after cancels a wait still pending, and a cancelled wait does not call beat() again.
    heartbeat_.expires_after(timings_.heartbeat);
    heartbeat_.async_wait([this](boost::system::error_code ec) {
        if (!ec) beat();
    });
}

}  // namespace parvanta::server
