// Send-to-receive latencies in microseconds, kept as counts per bucket so
// that the histograms of several load processes add up exactly: a merged
// p99 is the p99 of every delivery, never an average of per-process p99s.
// Buckets are exact below 2048 us and then 256 per power of two (under
// 0.4 % apart), so a whole run costs a fixed few kilobytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace parvanta::load {

class LatencyHistogram {
public:
    void add(std::int64_t micros, long long count = 1) {
        const std::size_t index = bucketOf(micros < 0 ? 0 : micros);
        if (index >= counts_.size()) counts_.resize(index + 1, 0);
        counts_[index] += count;
        total_ += count;
    }

    void merge(const LatencyHistogram& other) {
        if (other.counts_.size() > counts_.size()) counts_.resize(other.counts_.size(), 0);
        for (std::size_t i = 0; i < other.counts_.size(); ++i) counts_[i] += other.counts_[i];
        total_ += other.total_;
    }

    long long count() const { return total_; }

    // The latency that q (0..1) of all deliveries stay at or under, in ms.
    double percentileMs(double q) const {
        if (total_ == 0) return 0;
        auto rank = static_cast<long long>(q * static_cast<double>(total_) + 0.999999);
        if (rank < 1) rank = 1;
        long long seen = 0;
        for (std::size_t i = 0; i < counts_.size(); ++i)
            if ((seen += counts_[i]) >= rank) return static_cast<double>(valueOf(i)) / 1000.0;
        return static_cast<double>(valueOf(counts_.size() - 1)) / 1000.0;
    }

    // "index:count,index:count" over the filled buckets: one line on a pipe.
    std::string encode() const {
        std::string text;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            if (counts_[i] == 0) continue;
            if (!text.empty()) text += ',';
            text += std::to_string(i) + ':' + std::to_string(counts_[i]);
        }
        return text;
    }

    // Adds what encode() wrote; false (and nothing added) on foreign text.
    bool decodeAndAdd(const std::string& text) {
        LatencyHistogram parsed;
        const char* at = text.c_str();
        while (*at) {
            char* end = nullptr;
            const unsigned long long index = std::strtoull(at, &end, 10);
            if (end == at || *end != ':' || index > kMaxBucket) return false;
            at = end + 1;
            const long long count = std::strtoll(at, &end, 10);
            if (end == at || count < 0 || (*end != ',' && *end != '\0')) return false;
            parsed.counts_.resize(std::max<std::size_t>(parsed.counts_.size(), index + 1), 0);
            parsed.counts_[index] += count;
            parsed.total_ += count;
            at = *end ? end + 1 : end;
        }
        merge(parsed);
        return true;
    }

private:
    static constexpr int kExactBits = 11;  // exact below 2^11 us
    static constexpr int kSubBits = 8;     // 256 buckets per power of two above
    static constexpr std::size_t kMaxBucket = (std::size_t{1} << kExactBits) + (63 - kExactBits) * (1u << kSubBits);

    static std::size_t bucketOf(std::int64_t micros) {
        const auto value = static_cast<std::uint64_t>(micros);
        if (value < (1u << kExactBits)) return static_cast<std::size_t>(value);
        const int top = 63 - __builtin_clzll(value);
        const auto sub = static_cast<std::size_t>((value >> (top - kSubBits)) & ((1u << kSubBits) - 1));
        return (std::size_t{1} << kExactBits) + static_cast<std::size_t>(top - kExactBits) * (1u << kSubBits) + sub;
    }

    // The middle of a bucket (its only value where buckets are exact).
    static std::int64_t valueOf(std::size_t index) {
        if (index < (1u << kExactBits)) return static_cast<std::int64_t>(index);
        const std::size_t above = index - (std::size_t{1} << kExactBits);
        const int top = kExactBits + static_cast<int>(above >> kSubBits);
        const std::uint64_t sub = above & ((1u << kSubBits) - 1);
        const std::uint64_t low = ((std::uint64_t{1} << kSubBits) + sub) << (top - kSubBits);
        return static_cast<std::int64_t>(low + ((std::uint64_t{1} << (top - kSubBits)) >> 1));
    }

    std::vector<long long> counts_;
    long long total_ = 0;
};

}  // namespace parvanta::load
