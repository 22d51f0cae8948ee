#include "redis_connection.h"

#include <hiredis/async.h>

#include <algorithm>

#include "redis_asio_adapter.h"

namespace parvanta::server {

namespace {

// IPv4 first: "localhost" lists ::1 first on many systems, where a Redis
// bound to 127.0.0.1 (its default) is not listening.
std::string preferredAddress(const asio::ip::tcp::resolver::results_type& found) {
    for (const auto& entry : found)
        if (entry.endpoint().address().is_v4()) return entry.endpoint().address().to_string();
    return found.begin()->endpoint().address().to_string();
}

}  // namespace

RedisConnection::RedisConnection(Executor executor, RedisAddress address, RedisTimings timings, StateHandler onState)
    : executor_(executor), address_(std::move(address)), timings_(timings), onState_(std::move(onState)),
      resolver_(executor), retryTimer_(executor), connectTimer_(executor) {}

RedisConnection::~RedisConnection() { stop(); }

void RedisConnection::start() {
    if (!stopped_) return;
    stopped_ = false;
    reported_ = false;
    nextWait_ = std::chrono::milliseconds(0);
    connect();
}

void RedisConnection::stop() {
    stopped_ = true;
    resolver_.cancel();
    retryTimer_.cancel();
    connectTimer_.cancel();
    if (context_) redisAsyncFree(std::exchange(context_, nullptr));
}

void RedisConnection::drop() {
    if (context_) redisAsyncFree(context_);  // freed() follows from inside
}

// hiredis resolves a name with a blocking getaddrinfo: on the control
// context that would stall accepting while a DNS server is slow, so a name
// is resolved by Asio's resolver first and hiredis is given an address.
void RedisConnection::connect() {
    if (stopped_ || context_ || resolving_) return;
    boost::system::error_code ec;
    asio::ip::make_address(address_.host, ec);
    if (!ec) return connectTo(address_.host);
    resolving_ = true;
    resolver_.async_resolve(address_.host, std::to_string(address_.port),
                            [this](boost::system::error_code failed, asio::ip::tcp::resolver::results_type found) {
                                if (failed == asio::error::operation_aborted) return;  // stopped, maybe gone
                                resolving_ = false;
                                if (stopped_) return;
                                if (failed || found.empty())
                                    return retryLater("cannot resolve " + address_.host + ": " + failed.message());
                                connectTo(preferredAddress(found));
                            });
}

void RedisConnection::connectTo(const std::string& ip) {
    if (stopped_ || context_) return;
    redisAsyncContext* context = redisAsyncConnect(ip.c_str(), address_.port);
    if (!context) return retryLater("out of memory");
    if (context->err) {
        const std::string reason = context->errstr;
        redisAsyncFree(context);
        return retryLater(reason);
    }
    context->data = this;
    context_ = context;
    attachToAsio(*context, executor_, [this] { freed(); });
    redisAsyncSetConnectCallback(context, &RedisConnection::onConnect);
    connectTimer_.expires_after(timings_.connectTimeout);
    connectTimer_.async_wait([this](boost::system::error_code ec) {
        if (ec || up_ || !context_) return;
        lastError_ = "no answer within " + std::to_string(timings_.connectTimeout.count()) + " ms";
        redisAsyncFree(context_);
    });
}

void RedisConnection::onConnect(const redisAsyncContext* context, int status) {
    auto& self = *static_cast<RedisConnection*>(context->data);
    if (status != REDIS_OK) {
        self.lastError_ = context->errstr;  // hiredis frees the context next
        return;
    }
    // A hung Redis still completes TCP connections (the kernel accepts
    // them): up means it answered, not that it accepted.
    redisAsyncCommand(const_cast<redisAsyncContext*>(context), &RedisConnection::onFirstAnswer, nullptr, "PING");
}

void RedisConnection::onFirstAnswer(redisAsyncContext* context, void* reply, void*) {
    auto& self = *static_cast<RedisConnection*>(context->data);
    if (!reply || self.context_ != context) return;  // lost before it answered: freed() follows
    self.connectTimer_.cancel();
    self.up_ = true;
    self.nextWait_ = std::chrono::milliseconds(0);
    self.reported_ = true;
    self.onState_(true, {});
}

// Runs inside hiredis as it frees the context; the next attempt waits for the timer.
void RedisConnection::freed() {
    context_ = nullptr;
    connectTimer_.cancel();
    const std::string reason = lastError_.empty() ? "connection closed" : std::exchange(lastError_, {});
    if (std::exchange(up_, false)) onState_(false, reason);
    if (!stopped_) retryLater(reason);
}

void RedisConnection::retryLater(const std::string& reason) {
    // The first attempt after start() says how it went, up or not, so a
    // Redis missing from the start is reported as much as one that went.
    if (!reported_) {
        reported_ = true;
        onState_(false, reason);
    }
    nextWait_ = nextWait_.count() == 0 ? timings_.firstRetry : std::min(nextWait_ * 2, timings_.longestRetry);
    retryTimer_.expires_after(nextWait_);
    retryTimer_.async_wait([this](boost::system::error_code ec) {
        if (!ec) connect();
    });
}

}  // namespace parvanta::server
