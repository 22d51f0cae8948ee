// The social services' store: one thread of its own owns the database, so
// no connection, room or social strand ever waits for the disk. Work that
// arrives while a transaction is on its way is run together in the next
// one (one commit, one sync); each piece's `done` is called on the store
// thread once that commit is on disk, or failed to get there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch_queue.h"
#include "store_statements.h"
#include "wire/social_messages.h"

namespace parvanta::server {

// What the social strand keeps in memory, read once at start.
struct SocialSnapshot {
    std::vector<std::pair<std::string, std::string>> friendships;
    std::vector<std::pair<std::string, std::string>> nicks;  // user id, nick
    std::vector<std::pair<std::string, std::int32_t>> scores;
};

class SocialStore {
public:
    using Done = std::function<void(bool committed)>;
    // Runs inside the store thread's transaction; throws StoreError to
    // give up its own part only.
    using Work = std::function<void(StoreStatements&)>;

    static constexpr const char* kFileName = "social.sqlite3";

    // Opens (or creates) kFileName in `dataFolder` on the store thread;
    // throws StoreError when it cannot be used.
    explicit SocialStore(const std::filesystem::path& dataFolder);
    // Commits what is queued, then stops.
    ~SocialStore();
    SocialStore(const SocialStore&) = delete;
    SocialStore& operator=(const SocialStore&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Waits for the store thread to read it.
    SocialSnapshot load();

    void saveNicks(std::vector<std::pair<std::string, std::string>> nicks);
    // Friend pairs in either order.
    void addFriendship(std::string a, std::string b, Done done);
    void removeFriendship(std::string a, std::string b, Done done);
    // Each user's latest score.
    void saveScores(std::vector<std::pair<std::string, std::int32_t>> scores, Done done);
    // Adds each event's count to its (day, name).
    void addUsage(std::vector<wire::UsageCount> events, Done done);
    // Every stored friendship; nothing when the read failed.
    void friendships(std::function<void(std::optional<std::vector<std::pair<std::string, std::string>>>)> answer);
    // Every day with counts; nothing when the read failed.
    void usageDays(std::function<void(std::optional<std::vector<std::string>>)> answer);
    // The counts of one day by name; nothing when the read failed.
    void usageOn(std::string day,
                 std::function<void(std::optional<std::vector<std::pair<std::string, std::int64_t>>>)> answer);
    // Anything else; `done` may be empty.
    void submit(Work work, Done done);

private:
    struct Pending {
        Work work;
        Done done;
    };
    void run(std::promise<void>& opened);
    void commitBatch(StoreDatabase& db, StoreStatements& statements, std::vector<Pending>& batch);

    const std::filesystem::path file_;
    BatchQueue<Pending> queue_;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace parvanta::server
