/*
 * Writes the queue's state as lines of words and reads it back, refusing the whole text at the
 * first bad line so that no half-read state gets out. formatUsageQueue puts the header first, then
 * the next number, the pending batch with its counts, and the counts still queued. QueueReader
 * splits each later line with wordsOf and picks the check by its first word. Both kinds of count
 * line pass through countLine, each with its own upper limit.
 */
#include "player/usage_queue_file.h"

#include <charconv>
#include <vector>

#include "player/usage_day.h"
#include "wire/social_messages.h"

namespace parvanta {
namespace {

constexpr std::string_view kHeader = "parvanta-usage 1";
// Batch numbers stay within what every JSON reader holds exactly.
constexpr std::int64_t kMaxBatchNumber = (std::int64_t{1} << 53) - 1;

// Two spaces in a row give an empty word, which the callers' checks then refuse. The words are
// views into the line, so its text must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

template <class Int>
std::optional<Int> numberIn(std::string_view word, Int low, Int high) {
    Int value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character that does not fit and reports no error, so 12x would
    // pass as 12 without the test of end. A number too large for Int does set error.
    if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<UsageCount> countLine(const std::vector<std::string_view>& words, int maxCount) {
    if (words.size() != 4 || !isUsageDay(words[1]) || !isUsageName(words[2])) return std::nullopt;
    // Zero is refused because countOf uses it for an absent key.
    const std::optional<int> count = numberIn(words[3], 1, maxCount);
    if (!count) return std::nullopt;
    return UsageCount{std::string(words[1]), std::string(words[2]), *count};
}

void appendCount(std::string& out, char kind, const UsageCount& c) {
    out += kind;
    out += ' ' + c.day + ' ' + c.name + ' ' + std::to_string(c.count) + '\n';
}

// Good for one text: read moves state_ out and nothing resets it, so parseUsageQueue makes a new
// reader for each call.
class QueueReader {
public:
    UsageQueueParse read(std::string_view text) {
        std::size_t lineNumber = 0;
        bool sawNext = false;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            ++lineNumber;
            // Tested before the line's end, so that a foreign file without a newline is named as
            // such and not as cut short.
            if (lineNumber == 1 && line != kHeader) return refuse("not a usage queue");
            // A text cut short could still look valid: a count of 12 may be the start of 120.
            if (end == std::string_view::npos) return refuse("the last line is not ended");
            text.remove_prefix(end + 1);
            if (lineNumber > 1 && !readLine(wordsOf(line), sawNext))
                return refuse("line " + std::to_string(lineNumber) + " is damaged");
        }
        if (lineNumber == 0) return refuse("the file is empty");
        if (!sawNext) return refuse("no batch number");
        // Can only be judged here, since a batch's counts come on the lines after it.
        if (state_.pending && state_.pending->counts.empty()) return refuse("a batch without counts");
        return {std::move(state_), ""};
    }

private:
    bool readLine(const std::vector<std::string_view>& words, bool& sawNext) {
        if (words.empty()) return false;
        // A second next line fails this condition and falls through to the final return false, as
        // a second batch line does below.
        if (words[0] == "next" && words.size() == 2 && !sawNext) {
            const auto number = numberIn<std::int64_t>(words[1], 0, kMaxBatchNumber);
            sawNext = number.has_value();
            if (number) state_.nextBatch = *number;
            return sawNext;
        }
        if (words[0] == "batch" && words.size() == 2 && !state_.pending) {
            const auto number = numberIn<std::int64_t>(words[1], 0, kMaxBatchNumber);
            if (number) state_.pending = UsageBatch{*number, {}};
            return number.has_value();
        }
        if (words[0] == "b") return batchCount(words);
        if (words[0] == "c") return count(words);
        return false;
    }
    bool batchCount(const std::vector<std::string_view>& words) {
        const auto c = countLine(words, wire::kMaxUsageCount);
        // A b line needs a batch line before it, and the size is tested before the push so that
        // the limit itself is still allowed.
        if (!c || !state_.pending || state_.pending->counts.size() >= wire::kMaxUsageEventsPerBatch) return false;
        state_.pending->counts.push_back(*c);
        return true;
    }
    bool count(const std::vector<std::string_view>& words) {
        const auto c = countLine(words, UsageCounts::kMaxStoredCount);
        // Must come before add, which would sum a repeated key instead of refusing it.
        if (!c || state_.counts.countOf(c->day, c->name) != 0) return false;
        state_.counts.add(c->day, c->name, c->count);
        return true;
    }
    static UsageQueueParse refuse(std::string why) { return {std::nullopt, std::move(why)}; }

    UsageQueueState state_;
};

}  // namespace

std::string formatUsageQueue(const UsageQueueState& state) {
    std::string out(kHeader);
    out += "\nnext " + std::to_string(state.nextBatch) + '\n';
    if (state.pending) {
        out += "batch " + std::to_string(state.pending->number) + '\n';
        // Kept in the batch's own order, so a batch read back after a restart equals the one first
        // cut.
        for (const UsageCount& c : state.pending->counts) appendCount(out, 'b', c);
    }
    for (const UsageCount& c : state.counts.all()) appendCount(out, 'c', c);
    return out;
}

UsageQueueParse parseUsageQueue(std::string_view text) { return QueueReader().read(text); }

}  // namespace parvanta
