// What one load run measured, the same for every relay so that the bench
// script can set them side by side: delivered messages per second, the
// send-to-receive latency spread, and the relay's memory per room.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace parvanta::load {

inline std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A match-sized message: a DiceRoll-like "value;seat" text followed by the
// sender's send time, so that any receiver can tell how long it travelled
// (all clients share the process's clock).
inline std::string trafficPayload(int value, int seat, std::int64_t sentMicros) {
    return std::to_string(value) + ";" + std::to_string(seat) + ";" + std::to_string(sentMicros);
}

// The send time in a payload, or -1 when the text is not one of ours.
inline std::int64_t payloadSentMicros(const std::string& text) {
    const auto second = text.find(';', text.find(';') + 1);
    if (second == std::string::npos || text.find(';') == std::string::npos) return -1;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str() + second + 1, &end, 10);
    return end && *end == '\0' && end != text.c_str() + second + 1 ? value : -1;
}

class LoadFigures {
public:
    // Only messages sent inside the measuring window count.
    void window(std::int64_t begin, std::int64_t end) {
        begin_ = begin;
        end_ = end;
    }
    void sent(std::int64_t sentMicros) {
        if (inWindow(sentMicros)) ++sent_;
    }
    void received(std::int64_t sentMicros, std::int64_t receivedMicros) {
        if (!inWindow(sentMicros)) return;
        latencies_.push_back(receivedMicros - sentMicros);
    }
    void failed(const std::string& why) {
        if (failures_++ == 0) firstFailure_ = why;
    }

    long long sentCount() const { return sent_; }
    long long deliveredCount() const { return static_cast<long long>(latencies_.size()); }
    double seconds() const { return (end_ - begin_) / 1e6; }
    double deliveredPerSecond() const { return seconds() > 0 ? deliveredCount() / seconds() : 0; }
    // Percentile of the latency in milliseconds (q in 0..1).
    double latencyMs(double q) {
        if (latencies_.empty()) return 0;
        std::sort(latencies_.begin(), latencies_.end());
        const auto index = static_cast<std::size_t>(q * static_cast<double>(latencies_.size() - 1) + 0.5);
        return latencies_[std::min(index, latencies_.size() - 1)] / 1000.0;
    }
    int failures() const { return failures_; }
    const std::string& firstFailure() const { return firstFailure_; }

private:
    bool inWindow(std::int64_t at) const { return at >= begin_ && at < end_; }

    std::int64_t begin_ = 0, end_ = 0;
    long long sent_ = 0;
    std::vector<std::int64_t> latencies_;
    int failures_ = 0;
    std::string firstFailure_;
};

// Resident memory of a process in kB (VmRSS of /proc/<pid>/status), -1 when
// it cannot be read.
inline long processRssKb(long pid) {
    if (pid <= 0) return -1;
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(file);
    return kb;
}

}  // namespace parvanta::load
