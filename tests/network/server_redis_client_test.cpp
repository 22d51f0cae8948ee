// The server's Redis client against a real redis-server: commands, the
// subscriber connection, and what a Redis that goes, hangs or comes back
// looks like to the code that uses it.
#include <gtest/gtest.h>

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "network/support/redis_process.h"
#include "options.h"
#include "redis_client.h"

namespace parvanta::server {
namespace {

using namespace std::chrono_literals;
using testing::RedisProcess;

// Quick retries and a quick heartbeat, so a test sees each change within a second.
RedisTimings quickTimings() {
    RedisTimings t;
    t.firstRetry = 20ms;
    t.longestRetry = 200ms;
    t.connectTimeout = 500ms;
    t.heartbeat = 100ms;
    t.silentLimit = 400ms;
    return t;
}

// Whatever arrives on the client's loop, kept in order for the test thread.
template <class Item>
class Inbox {
public:
    void push(Item item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        arrived_.notify_all();
    }
    std::optional<Item> next(std::chrono::milliseconds wait = 5s) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, wait, [this] { return !items_.empty(); })) return std::nullopt;
        Item item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Item> items_;
};

class RedisClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = RedisProcess::redisMissing()) GTEST_SKIP() << *missing;
        redis_.emplace();
    }
    void TearDown() override {
        if (client_) client_->stop();
        guard_.reset();
        if (loop_.joinable()) loop_.join();
        client_.reset();
    }

    RedisClient& connect(RedisAddress address) {
        client_.emplace(io_.get_executor(), std::move(address), quickTimings());
        client_->observe([this](bool up) { states_.push(up); });
        client_->start();
        loop_ = std::thread([this] { io_.run(); });
        return *client_;
    }
    RedisClient& connect() { return connect(RedisAddress{"127.0.0.1", redis_->port()}); }

    std::optional<RedisReply> ask(std::vector<std::string> words) {
        std::promise<std::optional<RedisReply>> answered;
        client_->command(std::move(words), [&](std::optional<RedisReply> reply) { answered.set_value(std::move(reply)); });
        auto future = answered.get_future();
        if (future.wait_for(5s) != std::future_status::ready) ADD_FAILURE() << "no answer at all";
        return future.get();
    }

    std::optional<RedisProcess> redis_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_ = asio::make_work_guard(io_);
    std::optional<RedisClient> client_;
    std::thread loop_;
    Inbox<bool> states_;
};

TEST_F(RedisClientTest, RepliesOfEveryKindComeBackCopied) {
    connect();
    ASSERT_EQ(states_.next(), true);
    const std::string binary("a\0b\r\n c", 7);
    EXPECT_TRUE(ask({"SET", "k", binary})->isOk());
    EXPECT_EQ(ask({"GET", "k"})->text, binary);
    EXPECT_TRUE(ask({"GET", "missing"})->isNil());
    EXPECT_EQ(ask({"INCRBY", "n", "41"})->integer, 41);
    EXPECT_TRUE(ask({"NOSUCHCOMMAND"})->isError());
    EXPECT_FALSE(ask({"SET", "k", "other", "NX"})->isOk()) << "SET NX on a taken key sets nothing";
    ask({"RPUSH", "list", "x", "y"});
    const std::optional<RedisReply> list = ask({"LRANGE", "list", "0", "-1"});
    ASSERT_EQ(list->type, RedisReply::Type::Array);
    ASSERT_EQ(list->elements.size(), 2u);
    EXPECT_EQ(list->elements[1].text, "y");
}

TEST_F(RedisClientTest, TransactionsAnswerWithEveryReplyTogether) {
    RedisClient& client = connect();
    ASSERT_EQ(states_.next(), true);
    std::promise<std::optional<RedisReply>> answered;
    client.transaction({{"SET", "t", "1"}, {"INCR", "t"}, {"GET", "t"}},
                       [&](std::optional<RedisReply> reply) { answered.set_value(std::move(reply)); });
    const std::optional<RedisReply> exec = answered.get_future().get();
    ASSERT_TRUE(exec);
    ASSERT_EQ(exec->elements.size(), 3u);
    EXPECT_TRUE(exec->elements[0].isOk());
    EXPECT_EQ(exec->elements[1].integer, 2);
    EXPECT_EQ(exec->elements[2].text, "2");
}

TEST_F(RedisClientTest, HostNamesAreResolvedBeforeConnecting) {
    connect(RedisAddress{"localhost", redis_->port()});
    ASSERT_EQ(states_.next(), true);
    EXPECT_EQ(ask({"PING"})->text, "PONG");
}

TEST_F(RedisClientTest, SubscriptionsDeliverUntilUnsubscribed) {
    RedisClient& client = connect();
    ASSERT_EQ(states_.next(), true);
    Inbox<std::pair<std::string, std::string>> messages;
    client.subscribe("room:1", [&](const std::string& channel, const std::string& payload) { messages.push({channel, payload}); });
    client.psubscribe("user:*", [&](const std::string& channel, const std::string& payload) { messages.push({channel, payload}); });
    // A subscription is made when Redis confirms it: publish until someone hears.
    for (int i = 0; i < 50 && ask({"PUBLISH", "room:1", "warm"})->integer == 0; ++i) std::this_thread::sleep_for(10ms);
    while (ask({"PUBLISH", "user:7", "warm"})->integer == 0) std::this_thread::sleep_for(10ms);
    while (messages.next(200ms)) {}

    client.publish("room:1", "hello");
    client.publish("user:42", "hi");
    EXPECT_EQ(messages.next(), std::make_pair(std::string("room:1"), std::string("hello")));
    EXPECT_EQ(messages.next(), std::make_pair(std::string("user:42"), std::string("hi")));

    client.unsubscribe("room:1");
    client.punsubscribe("user:*");
    for (int i = 0; i < 50 && ask({"PUBLISH", "room:1", "late"})->integer != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ask({"PUBLISH", "user:1", "late"})->integer, 0);
    EXPECT_FALSE(messages.next(200ms).has_value());
}

TEST_F(RedisClientTest, RedisMissingFromTheStartIsDownAndAnswersNothing) {
    const std::uint16_t port = redis_->port();
    redis_->stop();
    connect(RedisAddress{"127.0.0.1", port});
    EXPECT_EQ(states_.next(), false);
    EXPECT_FALSE(ask({"PING"}).has_value());
    redis_->start();
    EXPECT_EQ(states_.next(), true) << "found again without being told";
    EXPECT_EQ(ask({"PING"})->text, "PONG");
}

TEST_F(RedisClientTest, RestartedRedisIsFoundAgainWithItsSubscriptions) {
    RedisClient& client = connect();
    ASSERT_EQ(states_.next(), true);
    Inbox<std::string> messages;
    client.subscribe("news", [&](const std::string&, const std::string& payload) { messages.push(payload); });

    redis_->stop();
    EXPECT_EQ(states_.next(), false);
    EXPECT_FALSE(ask({"PING"}).has_value()) << "sent while down: answered with nothing, not held";
    redis_->start();
    EXPECT_EQ(states_.next(), true);
    for (int i = 0; i < 100 && ask({"PUBLISH", "news", "warm"})->integer == 0; ++i) std::this_thread::sleep_for(10ms);
    while (messages.next(200ms)) {}
    client.publish("news", "back");
    EXPECT_EQ(messages.next(), "back");
}

TEST_F(RedisClientTest, HungRedisIsTakenForGoneAndFoundWhenItAnswers) {
    connect();
    ASSERT_EQ(states_.next(), true);
    redis_->freeze();
    EXPECT_EQ(states_.next(), false) << "the unanswered heartbeat drops the connections";
    redis_->thaw();
    EXPECT_EQ(states_.next(), true);
    EXPECT_EQ(ask({"PING"})->text, "PONG");
}

TEST(RedisUrlTest, OnlyHostAndPortAreAccepted) {
    struct Case {
        const char* url;
        std::optional<RedisAddress> expected;
    };
    const Case cases[] = {
        {"redis://127.0.0.1:6379", RedisAddress{"127.0.0.1", 6379}},
        {"redis://cache-1.internal:7000", RedisAddress{"cache-1.internal", 7000}},
        {"redis://127.0.0.1", std::nullopt},           // no port
        {"redis://127.0.0.1:0", std::nullopt},
        {"redis://127.0.0.1:65536", std::nullopt},
        {"redis://127.0.0.1:63a9", std::nullopt},
        {"redis://:6379", std::nullopt},
        {"redis://user:secret@host:6379", std::nullopt},  // credentials do not belong in a flag
        {"redis://host:6379/0", std::nullopt},
        {"rediss://host:6379", std::nullopt},
        {"http://host:6379", std::nullopt},
        {"host:6379", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<RedisAddress> parsed = parseRedisUrl(c.url, error);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.url << ": " << error;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.expected->host) << c.url;
            EXPECT_EQ(parsed->port, c.expected->port) << c.url;
        } else {
            EXPECT_NE(error.find(c.url), std::string::npos) << "the error names what was given: " << error;
        }
    }
}

TEST(SeveralProcessesOptionsTest, RedisComesWithAnAddressForRedirectsAndAPlainId) {
    struct Case {
        std::vector<std::string> args;
        const char* errorHas;  // null: accepted
        const char* processId;
    };
    const Case cases[] = {
        {{}, nullptr, ""},
        {{"--redis", "redis://127.0.0.1:6379", "--public-url", "ws://10.0.0.5:8080/ws"}, nullptr, "10.0.0.5:8080"},
        {{"--redis", "redis://r:6379", "--public-url", "wss://play.example/ws", "--process-id", "eu-1"}, nullptr, "eu-1"},
        {{"--redis", "redis://r:6379"}, "needs --public-url", nullptr},
        {{"--redis", "redis://r", "--public-url", "ws://a:1/ws"}, "needs a port", nullptr},
        {{"--redis", "tcp://r:6379", "--public-url", "ws://a:1/ws"}, "redis://HOST:PORT", nullptr},
        {{"--redis", "redis://r:6379", "--public-url", "http://a:1/ws"}, "bad --public-url", nullptr},
        {{"--redis", "redis://r:6379", "--public-url", "ws://a:1/" + std::string(300, 'x')}, "bad --public-url", nullptr},
        {{"--redis", "redis://r:6379", "--public-url", "ws://a:1/ws", "--process-id", "a b"}, "bad --process-id", nullptr},
        {{"--public-url", "ws://a:1/ws"}, "go with --redis", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<ServerOptions> options = parseOptions(c.args, error);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0] + " ...";
        if (!c.errorHas) {
            ASSERT_TRUE(options) << shown << ": " << error;
            EXPECT_EQ(options->processId, c.processId);
            EXPECT_EQ(options->redis.has_value(), !c.args.empty());
        } else {
            EXPECT_FALSE(options) << shown;
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace parvanta::server
