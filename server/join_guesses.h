// Joins by name that found nothing, counted per network (an IPv4 /24, an
// IPv6 /64) across all its connections: room names are short, so a client
// free to ask for name after name finds private rooms by guessing, and a
// budget per connection is reset by reconnecting. A network's count drains
// over time (one miss forgiven every `forgiveEvery`), so the few misses of
// fair play (a mistyped code, a room that just ended) never make anyone
// wait; beyond `freeMisses` each miss makes the network wait before its
// next join by name, twice as long as the last time, up to `longestWait`.
// Thread-safe: the room strands note misses, the sessions ask.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace parvanta::server {

struct JoinGuessLimits {
    int freeMisses = 5;
    std::chrono::milliseconds forgiveEvery{30'000};
    std::chrono::milliseconds firstWait{1'000};
    std::chrono::milliseconds longestWait{60'000};
    // Networks tracked at once; past it the networks that have come to rest
    // are dropped, and if none has, newcomers share one count.
    std::size_t maxNetworks = 100'000;
};

class JoinGuesses {
public:
    using Clock = std::chrono::steady_clock;

    explicit JoinGuesses(JoinGuessLimits limits = {}) : limits_(limits) {}

    // How long the network of `address` must still wait before its next
    // join by name (zero: it may ask now).
    std::chrono::milliseconds waitFor(const std::string& address, Clock::time_point now);
    // A join by name from `address` found no room, or no seat, by that name.
    void miss(const std::string& address, Clock::time_point now);

    std::size_t networks() const;

private:
    struct Count {
        double misses = 0;  // drained since `updated`
        Clock::time_point updated{};
        Clock::time_point waitUntil{};
    };
    Count* countOf(const std::string& prefix, Clock::time_point now);  // with mutex_ held; null: never seen
    Count& countToRaise(const std::string& prefix, Clock::time_point now);  // with mutex_ held
    void drain(Count& count, Clock::time_point now) const;
    bool atRest(const Count& count, Clock::time_point now) const;

    const JoinGuessLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Count> byPrefix_;
};

}  // namespace parvanta::server
