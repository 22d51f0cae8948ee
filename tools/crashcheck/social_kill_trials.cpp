/*
 * Loads a real server from three threads, kills it in the middle, starts another over the same
 * folder and compares what it holds with what was acknowledged. The workers share one Acknowledged
 * per trial and stop by themselves once a connection or an awaited answer fails. They are joined
 * before the check, which therefore reads the record without its lock. What was sent is noted
 * before sending and what was confirmed after the answer, so the true stored value must lie
 * between the two.
 */
#include "social_kill_trials.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "net/ws/blocking_client.h"
#include "network/support/server_process.h"
#include "social_http_get.h"
#include "wire/json.h"

namespace parvanta::crashcheck {

namespace {

using namespace std::chrono_literals;

// Written to the operator token file and sent again as the bearer token of the usage request; the
// two must agree.
const std::string kToken = "crashcheck-operator-token";

// What the killed server acknowledged in one trial.
struct Acknowledged {
    // Guards the fields below while the workers run; it is held only to update them, not during a
    // wait for the server.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> friendships;
    int usageSent = 0;
    int usageStored = 0;
    std::int32_t scoreSent = 0;
    std::int32_t scoreShown = 0;
};

// Connects and completes the hello, or returns null when the connection fails or no Welcome comes
// within 2 seconds. The secret is derived from the user id, so a later connection, also to the
// restarted server, presents the same one for the same user.
std::unique_ptr<ws::BlockingClient> proven(std::uint16_t port, const std::string& userId) {
    auto c = std::make_unique<ws::BlockingClient>();
    try {
        c->connect("127.0.0.1", port, std::string(wire::kRealtimePath));
        wire::Hello hello{wire::kProtocolVersion, userId, "N" + userId.substr(0, 8), "1", {}};
        hello.secret = "crashcheck-secret-of-" + userId;
        c->send(hello);
        if (!c->waitFor<wire::Welcome>(2s)) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return c;
}

// The current day in UTC, as system_clock counts it, with zeros filled in: month 3 becomes 03.
std::string today() {
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Each round uses two new users, so each of them has one friendship at most and the check can look
// at the first friend alone.
void makeFriends(std::uint16_t port, const std::string& tag, Acknowledged& ack) {
    for (int i = 0;; ++i) {
        const std::string a = "fa-" + tag + "-" + std::to_string(i), b = "fb-" + tag + "-" + std::to_string(i);
        auto asker = proven(port, a);
        auto answerer = proven(port, b);
        if (!asker || !answerer) return;
        asker->send(wire::RequestFriend{b});
        // Sent behind the request on the same connection; its answer is awaited before the other
        // user accepts.
        asker->send(wire::ListFriends{});
        if (!asker->waitFor<wire::FriendList>(2s)) return;
        answerer->send(wire::AnswerFriendRequest{a, true});
        if (!answerer->waitFor<wire::FriendAdded>(2s)) return;
        std::lock_guard lock(ack.mutex);
        ack.friendships.emplace_back(a, b);
    }
}

void countUsage(std::uint16_t port, const std::string& name, Acknowledged& ack) {
    // The batch number runs on over the connections, so no number is used twice for one name.
    for (std::int64_t batch = 0;;) {
        auto c = proven(port, "usage-" + name);  // ten batches a connection fit its limit
        if (!c) return;
        for (int i = 0; i < 10; ++i, ++batch) {
            {
                std::lock_guard lock(ack.mutex);
                // Counted before the send, because the server may store a batch whose answer never
                // arrives. With 31 sent and 30 answered, a stored count of 30 or 31 passes.
                ++ack.usageSent;
            }
            c->send(wire::ReportUsage{batch, {wire::UsageCount{name, today(), 1}}});
            if (!c->waitFor<wire::UsageStored>(2s)) return;
            std::lock_guard lock(ack.mutex);
            ++ack.usageStored;
        }
    }
}

// Sends rising scores and asks for the leaderboard after every eighth. Only a score shown there
// counts as acknowledged; a null reporter ends the loop before its first round.
void reportScores(std::uint16_t port, const std::string& userId, Acknowledged& ack) {
    auto reporter = proven(port, userId);
    for (std::int32_t score = 1; reporter; ++score) {
        {
            std::lock_guard lock(ack.mutex);
            // Set before the send, as the upper bound of what the server can have stored.
            ack.scoreSent = score;
        }
        reporter->send(wire::ReportScore{score});
        std::this_thread::sleep_for(2ms);
        if (score % 8 != 0) continue;
        auto looker = proven(port, userId);  // the leaderboard's limit is per connection
        if (!looker) return;
        looker->send(wire::ShowLeaderboard{});
        const auto board = looker->waitFor<wire::Leaderboard>(2s);
        if (!board) return;
        std::lock_guard lock(ack.mutex);
        ack.scoreShown = std::max(ack.scoreShown, board->ownScore);
    }
}

// What the new server must hold; the first loss found, or empty.
std::string lossAfterRestart(std::uint16_t port, const std::string& usageName, const std::string& scoreUser,
                             const Acknowledged& ack) {
    // Only friendships whose acceptance was confirmed are listed, so each one must be there.
    for (const auto& [a, b] : ack.friendships) {
        auto c = proven(port, a);
        if (!c) return "no connection to check " + a;
        c->send(wire::ListFriends{});
        const auto list = c->waitFor<wire::FriendList>(2s);
        if (!list || list->friends.empty() || list->friends[0].userId != b) return "friendship " + a + " / " + b;
    }
    const auto body = httpBody(port, "/usage?day=" + today(), "Bearer " + kToken);
    // A failed request, a body that does not parse or a missing name all give a count of 0, which
    // passes only if no batch was acknowledged.
    const auto parsed = body ? json::parse(*body) : std::nullopt;
    const json::Value* counts = parsed ? parsed->find("counts") : nullptr;
    const json::Value* stored = counts ? counts->find(usageName) : nullptr;
    const std::int64_t count = stored ? stored->asInt() : 0;
    if (count < ack.usageStored || count > ack.usageSent)
        return "usage " + usageName + ": " + std::to_string(count) + " stored, " + std::to_string(ack.usageStored) +
               " acknowledged, " + std::to_string(ack.usageSent) + " sent";
    auto c = proven(port, scoreUser);
    if (!c) return "no connection to check " + scoreUser;
    c->send(wire::ShowLeaderboard{});
    const auto board = c->waitFor<wire::Leaderboard>(2s);
    // With 16 shown and 24 sent, any own score from 16 to 24 passes.
    if (!board || board->ownScore < ack.scoreShown || board->ownScore > ack.scoreSent)
        return "score of " + scoreUser + ": " + (board ? std::to_string(board->ownScore) : "none") + " stored, " +
               std::to_string(ack.scoreShown) + " shown";
    return {};
}

}  // namespace

int runSocialKillTrials(const SocialTrialOptions& options) {
    const std::string tokenFile = options.folder + "/operator-token";
    // The temporary stream is closed at the end of this statement, so the file is written before a
    // server is started with it.
    std::ofstream(tokenFile) << kToken << "\n";
    const std::vector<std::string> flags = {"--threads", "2", "--data-dir", options.folder, "--score-flush-ms", "20",
                                            "--new-identities-per-prefix", "10000000", "--usage-endpoint",
                                            "--operator-token-file", tokenFile};
    std::mt19937_64 random(options.seed);
    int failed = 0;
    std::size_t friendships = 0, usage = 0, scores = 0;
    for (int trial = 0; trial < options.trials; ++trial) {
        // Seed and trial make the names differ between trials, which share one folder: seed 1 and
        // trial 3 give "1t3". The same seed over the same folder gives the same names again.
        const std::string tag = std::to_string(options.seed) + "t" + std::to_string(trial);
        const std::string usageName = "crash_" + std::to_string(options.seed) + "_" + std::to_string(trial);
        const std::string scoreUser = "score-" + tag;
        Acknowledged ack;
        try {
            testing::ServerProcess server(flags, options.server);
            std::vector<std::thread> workers;
            workers.emplace_back([&] { makeFriends(server.port(), tag, ack); });
            workers.emplace_back([&] { countUsage(server.port(), usageName, ack); });
            workers.emplace_back([&] { reportScores(server.port(), scoreUser, ack); });
            // Between 20 and 319 ms, counted from the start of the workers.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 300));
            kill(server.pid(), SIGKILL);
            // The workers hold references to `server` and `ack`, so they must end before either is
            // used further or destroyed.
            for (std::thread& w : workers) w.join();
            server.stop(0);
        } catch (const std::runtime_error& e) {
            std::printf("trial %d: the server did not start over %s: %s\n", trial, options.folder.c_str(), e.what());
            // A server that fails to start here ends the whole run, while one that fails after the
            // kill below counts as a loss of that trial.
            return 1;
        }
        std::string loss;
        try {
            testing::ServerProcess again(flags, options.server);
            loss = lossAfterRestart(again.port(), usageName, scoreUser, ack);
        } catch (const std::runtime_error&) {
            loss = "the server did not start after the kill";
        }
        friendships += ack.friendships.size();
        usage += static_cast<std::size_t>(ack.usageStored);
        // Adds 1 for a trial in which a score above 0 was shown.
        scores += ack.scoreShown > 0;
        if (!loss.empty()) {
            ++failed;
            std::printf("trial %d lost: %s\n", trial, loss.c_str());
        }
    }
    std::printf("social kill trials: %d of %d kept everything acknowledged (%zu friendships, %zu usage batches, "
                "%zu shown scores acknowledged before the kills)\n",
                options.trials - failed, options.trials, friendships, usage, scores);
    return failed == 0 ? 0 : 1;
}

}  // namespace parvanta::crashcheck
