// The device's queue of usage events: counts by UTC day and name, kept in a
// file of their own in the data folder (usage_queue_file.h) so that events
// raised offline, or before a crash, reach the server at a later connection.
//
// Raising an event only changes memory. The file is written at most once
// every kSaveInterval seconds of the engine's clock (saveIfDue, called every
// frame), and at once where the game may stop: pause, scene changes, the end
// of the device. A crash loses at most those last seconds of counts.
//
// The uploader cuts a batch (at most the wire's 24 counts) and the batch
// stays, with its number, until the server acknowledges that number; a
// batch sent again is the same batch. Beyond its bounds (usage_counts.h)
// the queue drops days, oldest first, with a log line. A file that is not a usage queue, or is
// damaged, is renamed aside (kFileName + kRefusedSuffix, replacing an older
// one) with a log line and a fresh queue starts; the record is never read or
// written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/storage.h"
#include "player/usage_counts.h"
#include "player/usage_queue_file.h"

namespace parvanta {

class UsageQueue {
public:
    static constexpr const char* kFileName = "usage_queue.txt";
    static constexpr const char* kRefusedSuffix = ".refused";
    static constexpr std::uint64_t kMaxFileBytes = 256 * 1024;
    static constexpr double kSaveInterval = 5.0;

    // Reads the queue's file; `firstBatch` numbers the first batch of a
    // fresh queue (a moment in milliseconds, so that a queue started again
    // after a damaged file does not reuse the numbers of the one before).
    UsageQueue(Storage& storage, std::int64_t firstBatch, UsageBounds bounds = {});

    // One event on `day`; a name the server would refuse is logged and dropped.
    void record(const std::string& name, const std::string& day);
    // The batch to send now: the one waiting for its answer, or else a new
    // one cut from the counts; nothing when the queue is empty.
    std::optional<UsageBatch> batchToSend();
    // The server stored batch `number`: it is forgotten. False (logged) for
    // a number this queue is not waiting for, which changes nothing.
    bool stored(std::int64_t number);
    // The server refused batch `number` as invalid (not for a while, as a
    // rate limit does): sent again it would be refused again, and would
    // hold back every later batch, so it is dropped with a log line. False
    // for a number this queue is not waiting for.
    bool refused(std::int64_t number);

    // Writes the file when it has changed and kSaveInterval has passed since
    // the change was first seen here and since the last save.
    void saveIfDue(double now);
    // Writes the file now when it has changed; false when the write failed
    // (the queue stays changed, for the next try).
    bool save();
    bool unsaved() const { return unsaved_; }
    // Seconds until saveIfDue next has work: 0 for a change it has not seen
    // yet (it starts the change's interval), infinity when nothing waits.
    double nextSaveIn(double now) const;

    const UsageCounts& counts() const { return state_.counts; }
    const std::optional<UsageBatch>& pending() const { return state_.pending; }

private:
    void load(std::int64_t firstBatch);
    void startFresh(std::int64_t firstBatch, const std::string& why);
    void trimToBounds();
    void changed();

    Storage& storage_;
    UsageBounds bounds_;
    UsageQueueState state_;
    bool unsaved_ = false;
    // False when the file was there but could not be read: it is not
    // written over, and the counts of this run stay in memory.
    bool mayWrite_ = true;
    bool lastWriteFailed_ = false;
    std::optional<double> changedAt_;  // when saveIfDue first saw the change
    std::optional<double> savedAt_;
};

}  // namespace parvanta
