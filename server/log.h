// Structured log lines on stderr: `ts=... level=info event=joined peer=3 room=ABCD`.
// One line per event, written whole, so lines from several threads never mix.
#pragma once

#include <string>
#include <string_view>

#include "options.h"

namespace parvanta::server {

void setLogLevel(LogLevel level);
bool logEnabled(LogLevel level);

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
    std::string line_;
};

}  // namespace parvanta::server
