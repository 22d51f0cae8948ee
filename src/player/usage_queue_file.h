// The usage queue's file: a small text file of its own in the data folder,
// never a part of the player record, so that a damaged queue costs at most
// some counts and never the record. Layout (docs/usage.md):
//   parvanta-usage 1
//   next <number of the next batch>
//   batch <number>                       (only while a batch waits for its answer)
//   b <day> <name> <count>               (that batch's counts, at most 24)
//   c <day> <name> <count>               (counts not yet in a batch)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "player/usage_counts.h"

namespace parvanta {

struct UsageQueueState {
    std::int64_t nextBatch = 0;
    std::optional<UsageBatch> pending;  // sent or about to be, until its number is acknowledged
    UsageCounts counts;
};

struct UsageQueueParse {
    std::optional<UsageQueueState> state;
    std::string error;  // why the text is refused, when state is empty
};

std::string formatUsageQueue(const UsageQueueState& state);
// Refuses anything this device did not write: another header, an unknown
// line, a bad day, name or count, a repeated count, a batch of more than
// the wire carries.
UsageQueueParse parseUsageQueue(std::string_view text);

}  // namespace parvanta
