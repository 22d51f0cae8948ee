/*
 * Gathers usage events as counts, cuts them into numbered batches and keeps both in a file across
 * runs. record adds to the counts, and batchToSend moves some of them into the one pending batch,
 * which stays until stored or refused is called with its number. These steps only mark the state
 * as changed; saveIfDue and save write it out whole. The counts are trimmed on loading, on a new
 * key and before a batch is cut, while a pending batch is left as it is.
 */
#include "player/usage_queue.h"

#include <algorithm>
#include <limits>

#include "platform/log.h"
#include "player/usage_day.h"
#include "wire/social_messages.h"

namespace parvanta {

UsageQueue::UsageQueue(Storage& storage, std::int64_t firstBatch, UsageBounds bounds)
    : storage_(storage), bounds_(bounds) {
    load(firstBatch);
}

void UsageQueue::load(std::int64_t firstBatch) {
    const FileContent file = storage_.readAtMost(kFileName, kMaxFileBytes);
    switch (file.status) {
        case FileContent::Status::Absent:
            state_.nextBatch = firstBatch;
            return;
        case FileContent::Status::Failed:
            // Cannot be judged: left where it is, and not written over.
            logWarning(std::string("Usage queue: ") + kFileName + " cannot be read; counting in memory only");
            state_.nextBatch = firstBatch;
            mayWrite_ = false;
            return;
        case FileContent::Status::TooLarge:
            return startFresh(firstBatch, "it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        case FileContent::Status::Read:
            break;
    }
    UsageQueueParse parsed = parseUsageQueue(std::string(file.bytes.begin(), file.bytes.end()));
    if (!parsed.state) return startFresh(firstBatch, parsed.error);
    state_ = std::move(*parsed.state);
    trimToBounds();
}

void UsageQueue::startFresh(std::int64_t firstBatch, const std::string& why) {
    const std::string aside = std::string(kFileName) + kRefusedSuffix;
    const bool moved = storage_.rename(kFileName, aside);
    logWarning(std::string("Usage queue: ") + kFileName + " refused (" + why + "); " +
               (moved ? "set aside as " + aside : std::string("it could not be set aside")) + ", a fresh queue starts");
    // The queue is not marked as changed here, so no new file is written before the first change.
    state_ = UsageQueueState{};
    state_.nextBatch = firstBatch;
}

void UsageQueue::record(const std::string& name, const std::string& day) {
    if (!isUsageName(name) || !isUsageDay(day)) {
        logWarning("Usage queue: event \"" + name + "\" on \"" + day + "\" refused: not a name and day the server takes");
        return;
    }
    // Only a new key can push the number of counts past its bound, so a repeated event skips the
    // trim. Days that have since grown too old go at the next new key or before the next batch.
    const bool newCount = state_.counts.countOf(day, name) == 0;
    state_.counts.add(day, name);
    if (newCount) trimToBounds();
    changed();
}

void UsageQueue::trimToBounds() {
    const std::vector<std::string> dropped =
        state_.counts.trim(bounds_, usageDayFromNow(-bounds_.keptDays), usageDayFromNow(1));
    // Without this return, a trim that drops nothing would still cause a write.
    if (dropped.empty()) return;
    logWarning("Usage queue: beyond its bounds (the last " + std::to_string(bounds_.keptDays) + " days and tomorrow, " +
               std::to_string(bounds_.maxCounts) + " counts); dropped " + std::to_string(dropped.size()) +
               " day(s) from " + dropped.front() + " to " + dropped.back());
    changed();
}

std::optional<UsageBatch> UsageQueue::batchToSend() {
    if (!state_.pending) {
        // Days the server no longer takes would refuse the whole batch.
        trimToBounds();
        if (state_.counts.empty()) return std::nullopt;
        // The counts leave the queue, the number moves on and the batch becomes pending before any
        // save can run, so a file never holds a count both in the queue and in the batch. With
        // nextBatch 7, the batch gets 7 and the next one 8.
        UsageBatch batch{state_.nextBatch, state_.counts.take(wire::kMaxUsageEventsPerBatch, wire::kMaxUsageCount)};
        ++state_.nextBatch;
        state_.pending = std::move(batch);
        changed();
    }
    return state_.pending;
}

bool UsageQueue::stored(std::int64_t number) {
    // A late or repeated answer to an earlier batch must not discard the one now waiting.
    if (!state_.pending || state_.pending->number != number) {
        logWarning("Usage queue: an acknowledgement of batch " + std::to_string(number) +
                   ", which is not the batch waiting for one; ignored");
        return false;
    }
    state_.pending.reset();
    changed();
    return true;
}

bool UsageQueue::refused(std::int64_t number) {
    if (!state_.pending || state_.pending->number != number) return false;
    logWarning("Usage queue: the server refused batch " + std::to_string(number) + " as invalid; its " +
               std::to_string(state_.pending->counts.size()) + " count(s) are dropped");
    state_.pending.reset();
    changed();
    return true;
}

void UsageQueue::changed() { unsaved_ = true; }

double UsageQueue::nextSaveIn(double now) const {
    if (!unsaved_) return std::numeric_limits<double>::infinity();
    if (!changedAt_) return 0;
    // Due at the later of two times. A change seen at 10 whose write failed at 15 is due at
    // max(15, 20) = 20, so at 17 the answer is 3.
    double due = *changedAt_ + kSaveInterval;
    if (savedAt_) due = std::max(due, *savedAt_ + kSaveInterval);
    return std::max(0.0, due - now);
}

void UsageQueue::saveIfDue(double now) {
    if (!unsaved_) return;
    // Set only when empty, so further changes join the write already waiting instead of putting it
    // off.
    if (!changedAt_) changedAt_ = now;
    if (nextSaveIn(now) > 0) return;
    // A failed write waits a whole interval before the next try.
    if (save()) changedAt_.reset();
    savedAt_ = now;
}

bool UsageQueue::save() {
    if (!unsaved_) return true;
    // Returns without a log line, since load has already warned; unsaved_ stays set.
    if (!mayWrite_) return false;
    const std::string text = formatUsageQueue(state_);
    if (!storage_.writeAtomic(kFileName, Bytes(text.begin(), text.end()))) {
        // Once per run of failures, not once per try.
        if (!lastWriteFailed_)
            logWarning(std::string("Usage queue: saving ") + kFileName + " failed; the counts are kept for the next try");
        lastWriteFailed_ = true;
        return false;
    }
    lastWriteFailed_ = false;
    unsaved_ = false;
    return true;
}

}  // namespace parvanta
