/*
 * Runs every database operation on one thread that owns the SQLite connection and its prepared
 * statements. The public methods wrap their reads and writes in closures and pass them to submit;
 * run takes whatever has queued up, and commitBatch executes it as one transaction. Results return
 * through each piece's done callback, on the store thread and after the transaction has ended. The
 * constructor blocks until the database is open, and the destructor stops the queue before it
 * joins the thread.
 */
#include "social_store.h"

#include <chrono>
#include <memory>
#include <optional>

#include "log.h"

namespace parvanta::server {

namespace {

// System time rather than steady time, because the value is stored and must still mean something
// after a restart.
std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A friendship is one row, the smaller id first.
std::pair<std::string, std::string> ordered(std::string a, std::string b) {
    // Adding ("b", "a") and removing ("a", "b") both arrive at the pair ("a", "b"), so they meet
    // on the same row whichever user acted first.
    if (b < a) std::swap(a, b);
    return {std::move(a), std::move(b)};
}

}  // namespace

SocialStore::SocialStore(const std::filesystem::path& dataFolder) : file_(dataFolder / kFileName) {
    std::promise<void> opened;
    std::future<void> result = opened.get_future();
    thread_ = std::thread([this, &opened] { run(opened); });
    try {
        // Blocks until run has reported, and rethrows here whatever opening the database threw
        // there.
        result.get();
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a thread that
        // is still joinable terminates the process.
        thread_.join();
        throw;
    }
    LogLine(LogLevel::Info, "store_opened").kv("file", file_.string());
}

SocialStore::~SocialStore() {
    // The stop has to come first: run leaves its loop only on an empty batch, so a join without it
    // would wait forever.
    queue_.stop();
    thread_.join();
}

// Blocks the caller until the store thread has run the piece, so it must not be called from a done
// callback: that thread would wait for itself.
SocialSnapshot SocialStore::load() {
    auto snapshot = std::make_shared<SocialSnapshot>();
    std::promise<void> read;
    submit(
        [snapshot](StoreStatements& s) {
            while (s.allFriendships.step()) snapshot->friendships.emplace_back(s.allFriendships.text(0), s.allFriendships.text(1));
            // Put back to its start, so the same prepared statement can be run again by a later
            // read.
            s.allFriendships.reset();
            while (s.allNicks.step()) snapshot->nicks.emplace_back(s.allNicks.text(0), s.allNicks.text(1));
            s.allNicks.reset();
            while (s.allScores.step())
                snapshot->scores.emplace_back(s.allScores.text(0), static_cast<std::int32_t>(s.allScores.integer(1)));
            s.allScores.reset();
        },
        [&read](bool) { read.set_value(); });
    read.get_future().wait();
    return std::move(*snapshot);
}

void SocialStore::saveNicks(std::vector<std::pair<std::string, std::string>> nicks) {
    // No done is passed, so a failed write of nicks shows only in the log. All nicks of one call
    // share a savepoint: one that fails takes the others back with it.
    submit([nicks = std::move(nicks)](StoreStatements& s) {
        for (const auto& [user, nick] : nicks) s.saveNick.bind(1, user).bind(2, nick).run();
    },
           {});
}

void SocialStore::addFriendship(std::string a, std::string b, Done done) {
    submit([pair = ordered(std::move(a), std::move(b))](StoreStatements& s) {
        // The time is read when the piece runs on the store thread, not when the friendship was
        // submitted.
        s.addFriendship.bind(1, pair.first).bind(2, pair.second).bind(3, wallClockMs()).run();
    },
           std::move(done));
}

void SocialStore::removeFriendship(std::string a, std::string b, Done done) {
    submit([pair = ordered(std::move(a), std::move(b))](
               StoreStatements& s) { s.removeFriendship.bind(1, pair.first).bind(2, pair.second).run(); },
           std::move(done));
}

void SocialStore::saveScores(std::vector<std::pair<std::string, std::int32_t>> scores, Done done) {
    submit([scores = std::move(scores)](StoreStatements& s) {
        // Read once, so all scores of one call carry the same time.
        const std::int64_t now = wallClockMs();
        for (const auto& [user, score] : scores) s.saveScore.bind(1, user).bind(2, std::int64_t{score}).bind(3, now).run();
    },
           std::move(done));
}

void SocialStore::addUsage(std::vector<wire::UsageCount> events, Done done) {
    submit([events = std::move(events)](StoreStatements& s) {
        for (const wire::UsageCount& e : events) s.addUsage.bind(1, e.day).bind(2, e.name).bind(3, std::int64_t{e.count}).run();
    },
           std::move(done));
}

void SocialStore::friendships(
    std::function<void(std::optional<std::vector<std::pair<std::string, std::string>>>)> answer) {
    // Shared by the two closures: the work fills it and the done callback empties it afterwards,
    // both on the store thread.
    auto pairs = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    submit([pairs](StoreStatements& s) {
        while (s.allFriendships.step()) pairs->emplace_back(s.allFriendships.text(0), s.allFriendships.text(1));
        s.allFriendships.reset();
    },
           [pairs, answer = std::move(answer)](bool read) {
               // An empty list means that nothing is stored, while nullopt means that the read
               // failed; callers have to tell the two apart.
               answer(read ? std::optional(std::move(*pairs)) : std::nullopt);
           });
}

void SocialStore::usageDays(std::function<void(std::optional<std::vector<std::string>>)> answer) {
    auto days = std::make_shared<std::vector<std::string>>();
    submit([days](StoreStatements& s) {
        while (s.usageDays.step()) days->push_back(s.usageDays.text(0));
        s.usageDays.reset();
    },
           [days, answer = std::move(answer)](bool read) {
               answer(read ? std::optional(std::move(*days)) : std::nullopt);
           });
}

void SocialStore::usageOn(std::string day,
                          std::function<void(std::optional<std::vector<std::pair<std::string, std::int64_t>>>)> answer) {
    auto counts = std::make_shared<std::vector<std::pair<std::string, std::int64_t>>>();
    submit([counts, day = std::move(day)](StoreStatements& s) {
        s.usageOn.bind(1, day);
        while (s.usageOn.step()) counts->emplace_back(s.usageOn.text(0), s.usageOn.integer(1));
        s.usageOn.reset();
    },
           [counts, answer = std::move(answer)](bool read) {
               answer(read ? std::optional(std::move(*counts)) : std::nullopt);
           });
}

void SocialStore::submit(Work work, Done done) { queue_.push(Pending{std::move(work), std::move(done)}); }

void SocialStore::run(std::promise<void>& opened) {
    std::optional<StoreDatabase> db;
    // Declared after db so that it is destroyed first: prepared statements must be gone before
    // their connection closes.
    std::optional<StoreStatements> statements;
    try {
        db.emplace(file_);
        statements.emplace(*db);
    } catch (...) {
        statements.reset();
        db.reset();
        opened.set_exception(std::current_exception());
        return;
    }
    // The promise is a local of the constructor, which may return from here on, so opened must not
    // be used below this line.
    opened.set_value();
    for (;;) {
        std::vector<Pending> batch = queue_.take();
        if (batch.empty()) return;  // stopping, and nothing left to write
        commitBatch(*db, *statements, batch);
    }
}

// Each piece runs in a savepoint of its own, so one that fails takes back
// only its own changes; the commit is the one sync of the batch.
void SocialStore::commitBatch(StoreDatabase& db, StoreStatements& statements, std::vector<Pending>& batch) {
    // With three pieces of which the second throws StoreError, this ends as true, false, true, and
    // the callbacks hear just that after a commit. If COMMIT itself fails, all three hear false.
    std::vector<bool> succeeded(batch.size(), false);
    bool committed = false;
    try {
        // IMMEDIATE takes SQLite's write lock now instead of at the first write, so a lock held
        // elsewhere fails the batch before any piece has run.
        db.execute("BEGIN IMMEDIATE");
        for (std::size_t i = 0; i < batch.size(); ++i) {
            db.execute("SAVEPOINT piece");
            try {
                // Work may throw only StoreError; another exception type would pass both handlers,
                // leave the thread function and end the process.
                batch[i].work(statements);
                db.execute("RELEASE piece");
                succeeded[i] = true;
            } catch (const StoreError& e) {
                LogLine(LogLevel::Error, "store_write_failed").kv("file", file_.string()).kv("error", e.what());
                // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE
                // after it is needed to close it before the next piece opens its own.
                db.execute("ROLLBACK TO piece");
                db.execute("RELEASE piece");
            }
        }
        db.execute("COMMIT");
        committed = true;
    } catch (const StoreError& e) {
        LogLine(LogLevel::Error, "store_commit_failed")
            .kv("file", file_.string())
            .kv("error", e.what())
            .kv("pieces", batch.size());
        try {
            db.execute("ROLLBACK");
        } catch (const StoreError&) {
            // Nothing was open: BEGIN itself failed.
        }
    }
    // Called only now because no piece is durable before COMMIT. The callbacks run on the store
    // thread, so a slow one holds up the next batch.
    for (std::size_t i = 0; i < batch.size(); ++i)
        if (batch[i].done) batch[i].done(committed && succeeded[i]);
}

}  // namespace parvanta::server
