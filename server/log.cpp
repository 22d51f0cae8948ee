#include "log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace parvanta::server {

namespace {
std::atomic<LogLevel> gLevel{LogLevel::Info};
}

void setLogLevel(LogLevel level) { gLevel = level; }
bool logEnabled(LogLevel level) { return level >= gLevel.load(); }

LogLine::LogLine(LogLevel level, std::string_view event) : enabled_(logEnabled(level)) {
    if (!enabled_) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    line_ = std::string("ts=") + stamp + " level=" + levelName(level) + " event=" + std::string(event);
}

LogLine& LogLine::kv(std::string_view key, std::string_view value) {
    if (!enabled_) return *this;
    line_ += ' ';
    line_ += key;
    line_ += '=';
    // Quote anything a key=value reader would split on; values may come from clients.
    const bool plain = !value.empty() && value.find_first_of(" \"=\\\n\r\t") == std::string_view::npos;
    if (plain) {
        line_ += value;
        return *this;
    }
    line_ += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') line_ += '\\', line_ += c;
        else if (c == '\n') line_ += "\\n";
        else if (c == '\r' || c == '\t') line_ += ' ';
        else line_ += c;
    }
    line_ += '"';
    return *this;
}

LogLine::~LogLine() {
    if (!enabled_) return;
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stderr);
}

}  // namespace parvanta::server
