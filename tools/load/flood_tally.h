// What a flood process sent and how the server answered it, as named
// counts ("connects", "kicked", "refused_32701", ...), so that each kind
// counts what matters to it, and a form that crosses the pipe to the
// process that started it and adds up there.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

namespace parvanta::load {

class FloodTally {
public:
    void add(const std::string& what, long long count = 1) { counts_[what] += count; }
    long long count(const std::string& what) const {
        const auto found = counts_.find(what);
        return found == counts_.end() ? 0 : found->second;
    }
    const std::map<std::string, long long>& counts() const { return counts_; }

    void merge(const FloodTally& other) {
        for (const auto& [what, count] : other.counts_) counts_[what] += count;
    }

    // "name=count name=count", names sorted; empty when nothing was counted.
    std::string encode() const {
        std::string text;
        for (const auto& [what, count] : counts_)
            text += (text.empty() ? "" : " ") + what + '=' + std::to_string(count);
        return text;
    }
    // Adds what encode() wrote; false (and nothing added) on foreign text.
    bool decodeAndAdd(const std::string& text) {
        FloodTally parsed;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string field = text.substr(at, end - at);
            const std::size_t equals = field.find('=');
            if (equals == 0 || equals == std::string::npos || !plainName(field.substr(0, equals))) return false;
            char* last = nullptr;
            const char* digits = field.c_str() + equals + 1;
            const long long count = std::strtoll(digits, &last, 10);
            if (last == digits || *last != '\0' || count < 0) return false;
            parsed.add(field.substr(0, equals), count);
            at = end + 1;
        }
        merge(parsed);
        return true;
    }

private:
    static bool plainName(const std::string& name) {
        for (const char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
        return true;
    }

    std::map<std::string, long long> counts_;
};

}  // namespace parvanta::load
