// When a connection is pinged and when it is given up: pinged once it has
// been silent for half its idle bound, cut once the other half passes with
// no frame either (a pong included), as Beast's own idle timeout does.
//
// Beast re-arms its timer at every frame read: a timer heap operation and
// a cancelled handler per frame, a twentieth of a saturated relay's time.
// Here a frame only notes when it came; the connection's one timer wakes
// once per half bound and asks what is due (next()).
#pragma once

#include <chrono>

namespace parvanta::server {

class IdleWatch {
public:
    using Clock = std::chrono::steady_clock;
    enum class Due { Nothing, Ping, GiveUp };

    IdleWatch(std::chrono::milliseconds bound, Clock::time_point now) : bound_(bound), heard_(now) {}

    void setBound(std::chrono::milliseconds bound) { bound_ = bound; }
    std::chrono::milliseconds bound() const { return bound_; }
    void heard(Clock::time_point now) { heard_ = now; }

    // What is due at `now`, and when to ask again (`wakeAt`).
    Due next(Clock::time_point now, Clock::time_point& wakeAt) {
        const auto half = bound_ / 2;
        if (now - heard_ < half) {
            pinged_ = false;
            wakeAt = heard_ + half;
            return Due::Nothing;
        }
        if (!pinged_ || pingedAt_ < heard_) {
            pinged_ = true;
            pingedAt_ = now;
            wakeAt = now + half;
            return Due::Ping;
        }
        if (now - pingedAt_ < half) {
            wakeAt = pingedAt_ + half;
            return Due::Nothing;
        }
        return Due::GiveUp;
    }

private:
    std::chrono::milliseconds bound_;
    Clock::time_point heard_;
    Clock::time_point pingedAt_{};
    bool pinged_ = false;
};

}  // namespace parvanta::server
