// Structured log lines on stderr: `ts=... level=info event=joined peer=3 room=ABCD`.
// One line per event, written whole, so lines from several threads never mix.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options.h"

namespace parvanta::server {

void setLogLevel(LogLevel level);
bool logEnabled(LogLevel level);

// A value as the log writes it: one line of printable text whatever a client
// sent. Quoted when a key=value reader would split it; bytes that are not
// UTF-8 and control bytes become \xNN, invisible, control and direction code
// points \uNNNN, and a quote or backslash is escaped.
std::string escapeLogValue(std::string_view value);

// Keeps one kind of event from drowning the others: at most `perSecond`
// lines of a kind in each second; the rest are counted, and the count is
// reported once when that kind's second is over.
class LogRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit LogRateLimit(int perSecond) : perSecond_(perSecond) {}

    struct Verdict {
        bool write = false;
        int suppressedBefore = 0;  // lines of this kind dropped in its last second
    };
    Verdict admit(std::string_view kind, Clock::time_point now);
    // Kinds whose second is over with lines dropped, and how many; each
    // reported once.
    std::vector<std::pair<std::string, int>> overdue(Clock::time_point now);

private:
    struct Window {
        Clock::time_point start{};
        int written = 0;
        int suppressed = 0;
    };
    int perSecond_;
    std::map<std::string, Window, std::less<>> windows_;
};

class LogLine {
public:
    LogLine(LogLevel level, std::string_view event);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& kv(std::string_view key, std::string_view value);
    LogLine& kv(std::string_view key, const std::string& value) { return kv(key, std::string_view(value)); }
    LogLine& kv(std::string_view key, const char* value) { return kv(key, std::string_view(value)); }
    template <class Number>
    LogLine& kv(std::string_view key, Number value) {
        if (enabled_) line_ += " " + std::string(key) + "=" + std::to_string(value);
        return *this;
    }

private:
    bool enabled_;
    std::string event_;
    std::string line_;
};

}  // namespace parvanta::server
