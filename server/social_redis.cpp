/*
 * Uses Redis for three things: the message channel between processes, the shared leaderboard and
 * the identity bindings. Commands go out through a RedisClient and the result comes back in a
 * callback, where a missing reply and an error reply both count as failure. Scores that could not
 * be written are kept and sent again when the client reports up; a leaderboard read or identity
 * lookup that fails is answered as failed and not tried again here.
 */
#include "social_redis.h"

#include <charconv>
#include <cstdint>

#include "log.h"

namespace parvanta::server {

namespace {

// The sorted set keeps the negated score: ascending order is then best
// first with equal scores by user id, as the lone server lists them.
std::string setScoreOf(std::int32_t score) { return std::to_string(-std::int64_t{score}); }

// Undoes setScoreOf: "-70" gives 70. The whole text must be one integer whose negation fits 32
// bits; empty text, "70.5" or a number out of range gives nothing.
std::optional<std::int32_t> scoreOfSet(const std::string& text) {
    long long stored = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
    if (error != std::errc() || end != text.data() + text.size() || -stored < INT32_MIN || -stored > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(-stored);
}

// The best ARGV[1], the asker's own score and how many are better, in one
// round trip and one consistent view.
constexpr const char* kShowScript = R"(
local top = redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local own = redis.call('ZSCORE', KEYS[1], ARGV[2])
local better = 0
if own then better = redis.call('ZCOUNT', KEYS[1], '-inf', '(' .. own) end
return {top, own or false, better}
)";

constexpr std::size_t kScoresPerCommand = 500;

// The top list alternates user id and score, so an odd length is refused. One unreadable score
// discards the whole view.
std::optional<RankingView> viewOf(const RedisReply& reply) {
    if (reply.type != RedisReply::Type::Array || reply.elements.size() != 3) return std::nullopt;
    const RedisReply& top = reply.elements[0];
    if (top.type != RedisReply::Type::Array || top.elements.size() % 2 != 0) return std::nullopt;
    RankingView view;
    for (std::size_t i = 0; i < top.elements.size(); i += 2) {
        const auto score = scoreOfSet(top.elements[i + 1].text);
        if (!score) return std::nullopt;
        const int position = static_cast<int>(i / 2) + 1;
        const int rank = !view.top.empty() && view.top.back().score == *score ? view.top.back().rank : position;
        view.top.push_back(RankedScore{rank, top.elements[i].text, *score});
    }
    // Lua's false arrives as nil, so a user without a score keeps the view's default rank and
    // score. Otherwise the rank is the count of better ones plus one: with 90, 70, 70 stored, an
    // asker at 70 has one better and ranks 2.
    if (!reply.elements[1].isNil()) {
        const auto own = scoreOfSet(reply.elements[1].text);
        if (!own) return std::nullopt;
        view.ownScore = *own;
        view.ownRank = static_cast<int>(reply.elements[2].integer) + 1;
    }
    return view;
}

SharedBindingAnswer bindingAnswerOf(const std::string& userId, const std::optional<RedisReply>& reply) {
    if (!reply || reply->isError()) {
        LogLine(LogLevel::Warn, "identity_directory_failed")
            .kv("user", userId)
            .kv("why", reply ? reply->text : std::string("redis unreachable"));
        return {};
    }
    // A nil reply is a good answer, that no binding is stored, and so differs from the empty
    // answer given on failure.
    if (reply->isNil()) return SharedBindingAnswer{true, std::nullopt};
    auto held = bindingOfSeal(userId, reply->text);
    if (!held) {
        // Not ours to trust nor to overwrite: the id stays unusable until an operator looks.
        LogLine(LogLevel::Error, "identity_directory_damaged").kv("user", userId);
        return {};
    }
    return SharedBindingAnswer{true, std::move(held)};
}

}  // namespace

void RedisSocialBus::listen(Listener listener) {
    redis_.subscribe(kChannel, [heard = listener.heard](const std::string&, const std::string& payload) { heard(payload); });
    // What was published while Redis was away is lost: every process is asked again.
    redis_.observe([this, rejoined = listener.rejoined](bool up) {
        // Acts only on the change from down to up. wasUp_ starts false, so the first time up
        // counts too.
        if (up && !wasUp_) rejoined();
        wasUp_ = up;
    });
}

void RedisSocialBus::publish(std::string line) { redis_.publish(kChannel, line); }

RedisRanking::RedisRanking(RedisClient& redis) : redis_(redis) {
    redis_.observe([this](bool up) {
        if (up) writeUnwritten();
    });
}

void RedisRanking::set(const Scores& scores) {
    // Splits a long list so that no command carries more than kScoresPerCommand pairs: 1200 scores
    // go as 500, 500 and 200.
    for (std::size_t from = 0; from < scores.size(); from += kScoresPerCommand) {
        const auto end = scores.begin() + static_cast<std::ptrdiff_t>(std::min(scores.size(), from + kScoresPerCommand));
        write(Scores(scores.begin() + static_cast<std::ptrdiff_t>(from), end));
    }
}

void RedisRanking::write(Scores scores) {
    std::vector<std::string> words = {"ZADD", kKey};
    for (const auto& [user, score] : scores) {
        words.push_back(setScoreOf(score));
        words.push_back(user);
    }
    redis_.command(std::move(words), [this, scores = std::move(scores)](std::optional<RedisReply> reply) {
        if (reply && !reply->isError()) return;
        LogLine(LogLevel::Warn, "leaderboard_not_shared").kv("scores", scores.size());
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [user, score] : scores) unwritten_.try_emplace(user, score);  // a newer one stays
    });
}

void RedisRanking::writeUnwritten() {
    Scores scores;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scores.assign(unwritten_.begin(), unwritten_.end());
        unwritten_.clear();
    }
    // Sent after the lock is released, because a failed reply takes mutex_ again in write's
    // callback. Scores that fail once more return to unwritten_.
    if (!scores.empty()) set(scores);
}

void RedisRanking::show(const std::string& userId, std::size_t count, Answer answer) {
    // The "1" is the number of keys, so kKey becomes KEYS[1], and the count and userId after it
    // become ARGV[1] and ARGV[2].
    redis_.command({"EVAL", kShowScript, "1", kKey, std::to_string(count), userId},
                   [answer = std::move(answer)](std::optional<RedisReply> reply) {
                       if (!reply || reply->isError()) {
                           LogLine(LogLevel::Warn, "leaderboard_unreadable")
                               .kv("why", reply ? reply->text : std::string("redis unreachable"));
                           return answer(std::nullopt);
                       }
                       answer(viewOf(*reply));
                   });
}

void RedisIdentities::find(const std::string& userId, Answer answer) {
    redis_.command({"GET", kKeyPrefix + userId}, [userId, answer = std::move(answer)](std::optional<RedisReply> reply) {
        answer(bindingAnswerOf(userId, reply));
    });
}

// SET NX GET answers the binding that was there, or nil when ours is now.
void RedisIdentities::claim(IdentityBinding offered, Answer answer) {
    // Key and seal are made first because `offered` is moved into the callback within the command
    // call.
    const std::string key = kKeyPrefix + offered.userId;
    const std::string seal = sealOf(offered);
    redis_.command({"SET", key, seal, "NX", "GET"},
                   [offered = std::move(offered), answer = std::move(answer)](std::optional<RedisReply> reply) {
                       // Nil here means the SET took effect, so it is handled before
                       // bindingAnswerOf, which would read it as no binding.
                       if (reply && reply->isNil()) return answer(SharedBindingAnswer{true, offered});
                       answer(bindingAnswerOf(offered.userId, reply));
                   });
}

}  // namespace parvanta::server
