// What one load process measured, in a form that the processes of a run
// hand to the one that started them and that adds up: clients in place,
// messages sent inside the measuring window, their deliveries' latencies,
// and failures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "latency_histogram.h"

namespace parvanta::load {

// Keeps one process's tallies and carries them over a pipe as one line of text. window() sets
// which send times count, sent() and received() test the send time against it, and merge() adds
// another process's figures to these. encode() and decode() are a pair: the first failure stands
// last because it is the one field that may hold spaces, and the window itself is not sent.
class LoadFigures {
public:
    // Only messages sent inside the measuring window count.
    void window(std::int64_t begin, std::int64_t end) {
        begin_ = begin;
        end_ = end;
    }
    void ready() { ++ready_; }
    void sent(std::int64_t sentMicros) {
        if (inWindow(sentMicros)) ++sent_;
    }
    // Judged by the send time alone, so a message sent just before the window closes still counts
    // when it arrives after it.
    void received(std::int64_t sentMicros, std::int64_t receivedMicros) {
        if (inWindow(sentMicros)) latencies_.add(receivedMicros - sentMicros);
    }
    void failed(const std::string& why) {
        if (failures_++ == 0) firstFailure_ = why;
    }

    int readyCount() const { return ready_; }
    long long sentCount() const { return sent_; }
    long long deliveredCount() const { return latencies_.count(); }
    const LatencyHistogram& latencies() const { return latencies_; }
    int failures() const { return failures_; }
    const std::string& firstFailure() const { return firstFailure_; }

    void merge(const LoadFigures& other) {
        ready_ += other.ready_;
        sent_ += other.sent_;
        latencies_.merge(other.latencies_);
        // Tested before the counts are added, while zero still means that no reason has been kept
        // here.
        if (failures_ == 0) firstFailure_ = other.firstFailure_;
        failures_ += other.failures_;
    }

    // One line: "ready sent failures histogram first-failure...".
    std::string encode() const {
        std::string why = firstFailure_;
        // A newline would end the line early and leave the rest to be read as another one.
        std::replace(why.begin(), why.end(), '\n', ' ');
        const std::string histogram = latencies_.encode();
        return std::to_string(ready_) + ' ' + std::to_string(sent_) + ' ' + std::to_string(failures_) + ' ' +
               (histogram.empty() ? "-" : histogram) + ' ' + why;
    }
    bool decode(const std::string& line) {
        std::string fields[4];
        std::size_t at = 0;
        for (std::string& field : fields) {
            const std::size_t space = line.find(' ', at);
            if (space == std::string::npos) return false;
            field = line.substr(at, space - at);
            at = space + 1;
        }
        // Filled on the side, so a bad field leaves this object as it was; on success the window
        // is replaced too, by an empty one.
        LoadFigures parsed;
        char* end = nullptr;
        parsed.ready_ = static_cast<int>(std::strtol(fields[0].c_str(), &end, 10));
        if (*end) return false;
        parsed.sent_ = std::strtoll(fields[1].c_str(), &end, 10);
        if (*end) return false;
        parsed.failures_ = static_cast<int>(std::strtol(fields[2].c_str(), &end, 10));
        if (*end) return false;
        if (fields[3] != "-" && !parsed.latencies_.decodeAndAdd(fields[3])) return false;
        parsed.firstFailure_ = line.substr(at);
        *this = std::move(parsed);
        return true;
    }

private:
    // Half-open, so with the initial 0 and 0 nothing counts until window() is called.
    bool inWindow(std::int64_t at) const { return at >= begin_ && at < end_; }

    std::int64_t begin_ = 0, end_ = 0;
    int ready_ = 0;
    long long sent_ = 0;
    LatencyHistogram latencies_;
    int failures_ = 0;
    std::string firstFailure_;
};

}  // namespace parvanta::load
