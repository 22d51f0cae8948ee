/*
 * Keeps a local record of held and open rooms and mirrors it to Redis, where other processes look
 * rooms up. Calls that touch the record hop onto the control context, which guards it without a
 * lock. Until an earlier run's leftovers are cleaned, held and listOpen only remember; renewAll
 * then writes the lot, and again on each timer round and when Redis comes back. Lookups hand their
 * result to done, empty or Unknown when Redis gives no usable answer.
 */
#include "directory_service.h"

#include <boost/asio/dispatch.hpp>

#include <algorithm>

#include "directory_keys.h"
#include "log.h"

namespace parvanta::server {

namespace keys = directoryKeys;

namespace {

constexpr int kOpenLookedAt = 32;

// Wall-clock time, because scores written by several processes are compared in one bucket and
// steady clocks share no common start between machines.
std::string nowMs() {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

}  // namespace

DirectoryService::DirectoryService(Executor control, RedisClient& redis, DirectorySelf self,
                                   std::chrono::milliseconds renew)
    : control_(control), redis_(redis), self_(std::move(self)), renew_(renew), renewTimer_(control) {}

void DirectoryService::start() {
    asio::dispatch(control_, [this] {
        running_ = true;
        // running_ is set before this, since onRedisState ignores calls while it is false.
        redis_.observe([this](bool up) { onRedisState(up); });
        if (redis_.up()) cleanLastRun();
        scheduleRenew();
    });
}

void DirectoryService::stop() {
    asio::dispatch(control_, [this] {
        running_ = false;
        renewTimer_.cancel();
        if (!cleaned_) return;  // nothing of this run was written
        // The id is passed with its trailing space, as in holderValue(): "p1 " cannot be the start
        // of a value written by p10.
        for (const std::string& room : held_)
            redis_.command({"EVAL", keys::kReleaseScript, "2", keys::room(room), keys::openRoom(room), self_.processId + " "});
        redis_.command({"DEL", keys::process(self_.processId), keys::held(self_.processId)});
    });
}

// A Redis that comes back may have lost everything (a restart without
// persistence): this process writes again at once what it holds.
void DirectoryService::onRedisState(bool up) {
    if (!running_ || !up) return;
    if (!cleaned_) return cleanLastRun();
    renewAll();
}

// The rooms a previous run of this process id left, removed before this
// run writes its own: their players are gone with that run.
void DirectoryService::cleanLastRun() {
    redis_.command({"SMEMBERS", keys::held(self_.processId)}, [this](std::optional<RedisReply> reply) {
        if (!reply || reply->type != RedisReply::Type::Array) return;  // down again: tried when it is back
        for (const RedisReply& room : reply->elements)
            redis_.command({"EVAL", keys::kReleaseScript, "2", keys::room(room.text), keys::openRoom(room.text),
                            self_.processId + " "});
        if (!reply->elements.empty())
            LogLine(LogLevel::Info, "directory_cleaned").kv("process", self_.processId).kv("rooms", reply->elements.size());
        // cleaned_ waits for this reply: if Redis drops before it, the flag stays false and
        // onRedisState begins again. Testing cleaned_ keeps a second, overlapping cleaning from
        // registering twice.
        redis_.command({"DEL", keys::held(self_.processId)}, [this](std::optional<RedisReply> done) {
            if (!done || cleaned_) return;
            cleaned_ = true;
            LogLine(LogLevel::Info, "directory_registered").kv("process", self_.processId).kv("url", self_.publicUrl);
            renewAll();
        });
    });
}

void DirectoryService::scheduleRenew() {
    renewTimer_.expires_after(renew_);
    renewTimer_.async_wait([this](boost::system::error_code ec) {
        if (ec || !running_) return;
        // A round skipped while Redis is down still arms the timer again, so the loop lasts until
        // stop().
        if (cleaned_ && redis_.up()) renewAll();
        scheduleRenew();
    });
}

// Rewrites everything with a lifetime of three rounds: with renew_ at 10 s, ttlMs() gives 30000,
// so entries outlast two missed rounds.
void DirectoryService::renewAll() {
    redis_.command({"SET", keys::process(self_.processId), self_.publicUrl, "PX", ttlMs()});
    for (const std::string& room : held_) claimRoom(room);
    for (const auto& [name, room] : open_) writeOpen(room);
    // Comes after the claims because PEXPIRE does nothing to a missing key, and the SADD in
    // claimRoom is what creates the set again after Redis lost it.
    redis_.command({"PEXPIRE", keys::held(self_.processId), ttlMs()});
}

void DirectoryService::claimRoom(const std::string& room) {
    // Recorded in the held set before the claim, because cleanLastRun finds leftovers only through
    // that set.
    redis_.command({"SADD", keys::held(self_.processId), room});
    redis_.command({"EVAL", keys::kClaimScript, "1", keys::room(room), holderValue(), ttlMs()},
                   [this, room](std::optional<RedisReply> reply) {
                       if (!reply || reply->type != RedisReply::Type::String || reply->text.empty()) return;
                       // Made here while Redis was away, or a server-chosen name
                       // drawn twice: joins by name go to the other one.
                       if (conflicts_.insert(room).second)
                           LogLine(LogLevel::Warn, "room_name_conflict").kv("room", room).kv("holder", reply->text);
                   });
}

void DirectoryService::writeOpen(const RandomJoinCandidate& room) {
    const SharedCandidate shared{holderValue(), room.freeSeats, room.properties};
    redis_.command({"SET", keys::openRoom(room.room), encodeCandidate(shared), "PX", ttlMs()});
    // Bucket 0 lists open rooms of every player count, the other only those of this count. NX
    // keeps the first score, so a renewal does not move a room and ZRANGE returns the longest
    // listed first. With maxPlayers 0 the second ZADD changes nothing.
    for (const std::string& bucket : {keys::openBucket(room.maxPlayers), keys::openBucket(0)})
        redis_.command({"ZADD", bucket, "NX", nowMs(), room.room});
}

void DirectoryService::dropOpen(const std::string& room, int maxPlayers) {
    redis_.command({"DEL", keys::openRoom(room)});
    redis_.command({"ZREM", keys::openBucket(0), room});
    if (maxPlayers > 0) redis_.command({"ZREM", keys::openBucket(maxPlayers), room});
}

void DirectoryService::held(const std::string& room) {
    asio::dispatch(control_, [this, room] {
        // A repeated call does nothing. Before the cleaning ends the name is only kept, since a
        // claim written now could be released along with the leftovers of the same id.
        if (held_.insert(room).second && cleaned_) claimRoom(room);
    });
}

void DirectoryService::released(const std::string& room) {
    asio::dispatch(control_, [this, room] {
        held_.erase(room);
        conflicts_.erase(room);
        const auto open = open_.find(room);
        if (open != open_.end()) {
            // The entry's maxPlayers names the second bucket, so the entry is erased only after
            // dropOpen.
            dropOpen(room, open->second.maxPlayers);
            open_.erase(open);
        }
        redis_.command({"SREM", keys::held(self_.processId), room});
        redis_.command({"EVAL", keys::kReleaseScript, "2", keys::room(room), keys::openRoom(room), self_.processId + " "});
    });
}

void DirectoryService::listOpen(const RandomJoinCandidate& room) {
    asio::dispatch(control_, [this, room] {
        const auto [at, fresh] = open_.insert_or_assign(room.room, room);
        (void)fresh;
        if (cleaned_) writeOpen(at->second);
    });
}

// Takes the room off random joins only: held_ and the room key stay, so joins by name still find
// it.
void DirectoryService::unlistOpen(const std::string& room) {
    asio::dispatch(control_, [this, room] {
        const auto open = open_.find(room);
        if (open == open_.end()) return;
        dropOpen(room, open->second.maxPlayers);
        open_.erase(open);
    });
}

// Splits a holderValue() at its first space, so a process id must contain none. For id p1, "p1
// urlA" splits at 2 and is Here; "p10 urlB" splits at 3 and is Elsewhere with server urlB. A value
// without a space is Unknown.
RoomPlace DirectoryService::placeOf(const std::string& holder) const {
    const std::size_t space = holder.find(' ');
    if (space == std::string::npos) return {};
    if (holder.compare(0, space, self_.processId) == 0 && space == self_.processId.size())
        return RoomPlace{RoomPlace::Kind::Here, self_.publicUrl};
    return RoomPlace{RoomPlace::Kind::Elsewhere, holder.substr(space + 1)};
}

void DirectoryService::locate(const std::string& room, std::function<void(RoomPlace)> done) {
    asio::dispatch(control_, [this, room, done = std::move(done)]() mutable {
        // held_ is asked first, so this process's rooms are found even with Redis down or before
        // their claim is written.
        if (held_.count(room)) return done(RoomPlace{RoomPlace::Kind::Here, self_.publicUrl});
        redis_.command({"GET", keys::room(room)}, [this, done = std::move(done)](std::optional<RedisReply> reply) {
            if (!reply || reply->type != RedisReply::Type::String) return done(RoomPlace{});
            done(placeOf(reply->text));
        });
    });
}

void DirectoryService::claim(const std::string& room, std::function<void(std::optional<RoomPlace>)> done) {
    asio::dispatch(control_, [this, room, done = std::move(done)]() mutable {
        // Held here: this process's own rooms answer for the name.
        if (held_.count(room) || !redis_.up()) return done(std::nullopt);
        // Sends the same claim as claimRoom but leaves held_ and the held set alone; renewal of
        // the name begins once held() is called.
        redis_.command({"EVAL", keys::kClaimScript, "1", keys::room(room), holderValue(), ttlMs()},
                       [this, done = std::move(done)](std::optional<RedisReply> reply) {
                           if (!reply || reply->type != RedisReply::Type::String || reply->text.empty())
                               return done(std::nullopt);
                           const RoomPlace place = placeOf(reply->text);
                           if (place.kind != RoomPlace::Kind::Elsewhere) return done(std::nullopt);
                           done(place);
                       });
    });
}

void DirectoryService::findOpen(const PropertyTable& expected, int maxPlayers, const std::vector<std::string>& skip,
                                std::function<void(std::optional<RemoteCandidate>)> done) {
    asio::dispatch(control_, [this, expected, maxPlayers, skip, done = std::move(done)]() mutable {
        if (!redis_.up()) return done(std::nullopt);
        const std::string bucket = keys::openBucket(maxPlayers);
        // ZRANGE includes both ends, so 0 to 31 gives at most 32 names, lowest score first.
        redis_.command({"ZRANGE", bucket, "0", std::to_string(kOpenLookedAt - 1)},
                       [this, bucket, expected, skip, done = std::move(done)](std::optional<RedisReply> rooms) mutable {
                           if (!rooms || rooms->elements.empty()) return done(std::nullopt);
                           std::vector<std::string> names;
                           std::vector<std::string> words = {"MGET"};
                           for (const RedisReply& room : rooms->elements) {
                               names.push_back(room.text);
                               words.push_back(keys::openRoom(room.text));
                           }
                           redis_.command(std::move(words), [this, names = std::move(names), bucket, expected, skip,
                                                             done = std::move(done)](std::optional<RedisReply> values) {
                               // pickOpen pairs names and values by index, so a reply of any other
                               // length cannot be used.
                               if (!values || values->elements.size() != names.size()) return done(std::nullopt);
                               pickOpen(names, *values, bucket, expected, skip, done);
                           });
                       });
    });
}

// Offers the first room in list order that fits. Say the first value is nil, the second room is
// this process's own and the third fits with a free seat: the first leaves the bucket, the second
// is passed over, the third is returned.
void DirectoryService::pickOpen(std::vector<std::string> rooms, const RedisReply& values, const std::string& bucket,
                                const PropertyTable& expected, const std::vector<std::string>& skip,
                                const std::function<void(std::optional<RemoteCandidate>)>& done) {
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const std::optional<SharedCandidate> candidate =
            values.elements[i].isNil() ? std::nullopt : decodeCandidate(values.elements[i].text);
        // Its process stopped renewing it: gone from the list too.
        if (!candidate) {
            redis_.command({"ZREM", bucket, rooms[i]});
            continue;
        }
        const RoomPlace place = placeOf(candidate->holder);
        if (place.kind != RoomPlace::Kind::Elsewhere || candidate->freeSeats == 0 || !candidate->fits(expected) ||
            std::find(skip.begin(), skip.end(), rooms[i]) != skip.end())
            continue;
        return done(RemoteCandidate{rooms[i], place.server});
    }
    done(std::nullopt);
}

}  // namespace parvanta::server
