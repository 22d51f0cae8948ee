// Diagnostics of a device: free-text lines, as the engine's log would hold
// them. Each device keeps its own log so that tests hosting several devices in
// one process can ask what one of them wrote; lines go to stderr as well when
// echo is on. The log is bounded: a long soak run must not grow without limit.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace parvanta {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    void write(LogLevel level, std::string_view line);

    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

    void setEcho(bool echo) { echo_ = echo; }
    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    void setCapacity(std::size_t capacity) { capacity_ = capacity; }

private:
    std::deque<std::string> lines_;
    std::size_t capacity_ = 4096;
    std::string prefix_;
    bool echo_ = false;
};

// Write to the current device's log (stderr when no device is current).
void logInfo(std::string_view line);
void logWarning(std::string_view line);
void logError(std::string_view line);

}  // namespace parvanta
