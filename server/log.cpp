/*
 * Builds one key=value line per event and writes it to stderr, limiting how many lines of each
 * kind get out. A LogLine gathers its text privately and does the shared work in its destructor:
 * under one mutex it asks the rate limiter for a verdict, adds reports of dropped lines, and
 * writes everything in a single call. Values pass through the escaper on the way in, so text from
 * outside cannot start a new line or forge a field.
 */
#include "log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "wire/utf8.h"

namespace parvanta::server {

namespace {
std::atomic<LogLevel> gLevel{LogLevel::Info};

// Enough for every line of a quiet server and a burst of a busy one; a flood
// of one kind beyond it says only how much was dropped.
constexpr int kLinesPerKindPerSecond = 50;

// Guards both gRateLimit, which has no lock of its own, and the order of writes to stderr.
std::mutex gWriteMutex;
LogRateLimit gRateLimit{kLinesPerKindPerSecond};

bool between(char32_t cp, char32_t first, char32_t last) { return cp >= first && cp <= last; }

// Code points a terminal or viewer would act on or not draw: C1 controls,
// invisible and format characters, direction controls, line separators.
bool needsUnicodeEscape(char32_t cp) {
    return between(cp, 0x80, 0x9F) || cp == 0x00AD || cp == 0x061C || cp == 0x180E || cp == 0xFEFF ||
           between(cp, 0x200B, 0x200F) || between(cp, 0x2028, 0x202E) || between(cp, 0x2060, 0x206F) ||
           between(cp, 0xFFF9, 0xFFFB) || between(cp, 0xE0000, 0xE007F);
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    // The reentrant form is needed because lines are stamped in the LogLine constructor, outside
    // the mutex, possibly by several threads at once.
    gmtime_r(&seconds, &utc);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return stamp;
}

std::string suppressedLine(const std::string& kind, int count) {
    return "ts=" + timestamp() + " level=warn event=log_suppressed kind=" + escapeLogValue(kind) +
           " count=" + std::to_string(count) + "\n";
}
}  // namespace

void setLogLevel(LogLevel level) { gLevel = level; }
bool logEnabled(LogLevel level) { return level >= gLevel.load(); }

std::string escapeLogValue(std::string_view value) {
    std::string body;
    // An empty value is written as a pair of quotes, so the key still visibly has a value.
    bool quote = value.empty();
    char hex[16];
    for (std::size_t at = 0; at < value.size();) {
        const CodePoint c = nextCodePoint(value, at);
        at += c.bytes.size();
        const char32_t cp = c.value;
        // These would break the line or drive a terminal: a newline becomes \n in two characters,
        // an escape byte 0x1B becomes \x1B.
        if (!c.valid || cp < 0x20 || cp == 0x7F) {
            if (cp == '\n') body += "\\n";
            else if (cp == '\r') body += "\\r";
            else if (cp == '\t') body += "\\t";
            else std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(cp)), body += hex;
            quote = true;
        } else if (needsUnicodeEscape(cp)) {
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(cp));
            body += hex;
            quote = true;
        } else if (cp == '"' || cp == '\\') {
            body += '\\';
            body += static_cast<char>(cp);
            quote = true;
        } else {
            // A space or equals sign is harmless inside quotes, so it is kept as it is: a=b is
            // written "a=b".
            if (cp == ' ' || cp == '=') quote = true;
            body += c.bytes;
        }
    }
    return quote ? '"' + body + '"' : body;
}

LogRateLimit::Verdict LogRateLimit::admit(std::string_view kind, Clock::time_point now) {
    auto it = windows_.find(kind);
    if (it == windows_.end()) it = windows_.emplace(std::string(kind), Window{now, 0, 0}).first;
    Window& w = it->second;
    Verdict verdict;
    // A window opens with the first line of its kind and is replaced by the first one arriving a
    // second or more later. With a limit of 50, sixty lines in one second give 50 written and 10
    // suppressed; the next line after that second carries the 10 in its verdict.
    if (now - w.start >= std::chrono::seconds(1)) {
        verdict.suppressedBefore = w.suppressed;
        w = Window{now, 0, 0};
    }
    verdict.write = w.written < perSecond_;
    if (verdict.write) ++w.written;
    else ++w.suppressed;
    return verdict;
}

std::vector<std::pair<std::string, int>> LogRateLimit::overdue(Clock::time_point now) {
    std::vector<std::pair<std::string, int>> out;
    for (auto& [kind, w] : windows_)
        if (w.suppressed > 0 && now - w.start >= std::chrono::seconds(1)) {
            out.emplace_back(kind, w.suppressed);
            // Only the dropped count is cleared, so it is not reported twice. The window stays
            // expired, and the next admit() of this kind starts a fresh one.
            w.suppressed = 0;
        }
    return out;
}

// The level is checked once, here; a disabled line builds no text and takes no lock. The timestamp
// is that of construction, so lines from different threads can reach stderr slightly out of time
// order.
LogLine::LogLine(LogLevel level, std::string_view event) : enabled_(logEnabled(level)) {
    if (!enabled_) return;
    event_ = event;
    line_ = "ts=" + timestamp() + " level=" + levelName(level) + " event=" + escapeLogValue(event);
}

LogLine& LogLine::kv(std::string_view key, std::string_view value) {
    if (!enabled_) return *this;
    line_ += ' ';
    line_ += key;
    line_ += '=';
    line_ += escapeLogValue(value);
    return *this;
}

LogLine::~LogLine() {
    if (!enabled_) return;
    line_ += '\n';
    std::string out;
    {
        const std::lock_guard<std::mutex> lock(gWriteMutex);
        const auto now = LogRateLimit::Clock::now();
        // admit() comes before overdue(): it restarts this event's expired window and hands over
        // its count, so overdue() finds only other kinds. Reports have no timer and go out with
        // the next enabled line of any kind, even one that is itself dropped.
        const LogRateLimit::Verdict verdict = gRateLimit.admit(event_, now);
        if (verdict.suppressedBefore > 0) out += suppressedLine(event_, verdict.suppressedBefore);
        for (const auto& [kind, count] : gRateLimit.overdue(now)) out += suppressedLine(kind, count);
        if (verdict.write) out += line_;
        // Written under the lock, so a count never lands after the lines it follows.
        if (!out.empty()) std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

}  // namespace parvanta::server
