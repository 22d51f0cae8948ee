// This process's part of the directory the processes on one Redis share
// (keys in directory_keys.h): it registers itself with the address clients
// reach it at, says which rooms it holds and which are open to random
// joins, renews all of it every `renew` (entries live three times that, so
// a process that stops renewing drops out by itself), and answers where a
// room is. A process that starts again with the same id first removes what
// its last run left.
//
// Lives on the control context, with the Redis client. held/released and
// the open-room calls may come from any thread; answers run on the
// control context.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "directory_candidate.h"
#include "directory_listing.h"
#include "io_pool.h"
#include "redis_client.h"
#include "room_types.h"

namespace parvanta::server {

struct DirectorySelf {
    std::string processId;
    std::string publicUrl;
};

// Where a room is, as far as this process can tell.
struct RoomPlace {
    enum class Kind { Here, Elsewhere, Unknown };
    Kind kind = Kind::Unknown;  // Unknown: no such room in the directory, or Redis is down
    std::string server;         // Elsewhere: the holder's public address
};

class DirectoryService final : public DirectoryListing {
public:
    DirectoryService(Executor control, RedisClient& redis, DirectorySelf self, std::chrono::milliseconds renew);

    void start();
    // Removes this process's entries (a graceful stop); what it cannot
    // remove expires.
    void stop();
    bool up() const { return redis_.up(); }
    const DirectorySelf& self() const { return self_; }

    void held(const std::string& room) override;
    void released(const std::string& room) override;
    void listOpen(const RandomJoinCandidate& room) override;
    void unlistOpen(const std::string& room) override;

    void locate(const std::string& room, std::function<void(RoomPlace)> done);
    // A name a client asks to create: nothing when this process may create
    // it, else the place of the room that has it.
    void claim(const std::string& room, std::function<void(std::optional<RoomPlace>)> done);
    // Looks at the 32 oldest rooms of the asked player count only: a join
    // that fits none of them is answered as if none fitted.
    void findOpen(const PropertyTable& expected, int maxPlayers, const std::vector<std::string>& skip,
                  std::function<void(std::optional<RemoteCandidate>)> done) override;

private:
    std::string holderValue() const { return self_.processId + " " + self_.publicUrl; }
    void dropOpen(const std::string& room, int maxPlayers);
    void pickOpen(std::vector<std::string> rooms, const RedisReply& values, const std::string& bucket,
                  const PropertyTable& expected, const std::vector<std::string>& skip,
                  const std::function<void(std::optional<RemoteCandidate>)>& done);
    std::string ttlMs() const { return std::to_string(renew_.count() * 3); }
    RoomPlace placeOf(const std::string& holder) const;
    void cleanLastRun();
    void renewAll();
    void scheduleRenew();
    void claimRoom(const std::string& room);
    void writeOpen(const RandomJoinCandidate& room);
    void onRedisState(bool up);

    Executor control_;
    RedisClient& redis_;
    DirectorySelf self_;
    std::chrono::milliseconds renew_;
    asio::steady_timer renewTimer_;
    // On the control context only.
    std::set<std::string> held_;
    std::map<std::string, RandomJoinCandidate> open_;
    std::set<std::string> conflicts_;  // names another process holds too: logged once each
    bool cleaned_ = false;  // what the last run left is gone: entries may be written
    bool running_ = false;
};

}  // namespace parvanta::server
