// The message every load client raises: a DiceRoll-sized "value;seat;sent"
// text whose last field is the send time on CLOCK_MONOTONIC, one clock for
// every process on the machine, so a receiver in any load process can tell
// how long the message travelled.
#pragma once

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace parvanta::load {

inline std::int64_t nowMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

inline std::string trafficPayload(int value, int seat, std::int64_t sentMicros) {
    return std::to_string(value) + ";" + std::to_string(seat) + ";" + std::to_string(sentMicros);
}

// The send time in a payload, or -1 when the text is not one of ours.
inline std::int64_t payloadSentMicros(const std::string& text) {
    const auto first = text.find(';');
    if (first == std::string::npos) return -1;
    const auto second = text.find(';', first + 1);
    if (second == std::string::npos) return -1;
    const char* digits = text.c_str() + second + 1;
    char* end = nullptr;
    const long long value = std::strtoll(digits, &end, 10);
    return end != digits && *end == '\0' ? value : -1;
}

}  // namespace parvanta::load
