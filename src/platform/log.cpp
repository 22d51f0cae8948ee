/*
 * Tags a line by its level, echoes it to stderr when asked and keeps it in a bounded queue. The
 * free functions write to the current device's log, or straight to stderr when there is none.
 */
#include "platform/log.h"

#include <cstdio>

#include "platform/device.h"

namespace parvanta {

void Log::write(LogLevel level, std::string_view line) {
    // Indexed by the level's numeric value, so the order must follow LogLevel.
    static const char* const kTags[] = {"", "warning: ", "error: "};
    std::string entry = kTags[static_cast<int>(level)];
    entry.append(line);
    if (echo_) std::fprintf(stderr, "%s%s\n", prefix_.c_str(), entry.c_str());
    // With a capacity of 0 the next line would pop from an empty deque.
    if (capacity_ == 0) return;
    if (lines_.size() >= capacity_) lines_.pop_front();
    lines_.push_back(std::move(entry));
}

bool Log::contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

namespace {

void writeCurrent(LogLevel level, std::string_view line) {
    if (Device* device = Device::currentOrNull()) {
        device->log().write(level, line);
        return;
    }
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace

void logInfo(std::string_view line) { writeCurrent(LogLevel::Info, line); }
void logWarning(std::string_view line) { writeCurrent(LogLevel::Warning, line); }
void logError(std::string_view line) { writeCurrent(LogLevel::Error, line); }

}  // namespace parvanta
