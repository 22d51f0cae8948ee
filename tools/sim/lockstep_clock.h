// The one clock of every headless device in a process that plays online.
// Devices run the same rules and exchange only human decisions, so a device
// may apply a message only once it has played the same computer turns as its
// sender; real phones keep that by running at the same real-time pace. Here
// every device is ticked by the same dt each frame, and virtual time runs a
// fixed number of times faster than real time so that the server's and the
// network's real delays stay small in virtual terms (1 ms real is 50 ms of
// game time at 50x, far below any timer of the game). When the process
// cannot keep up, virtual time slows down for everyone together; it never
// jumps, and no device ever runs ahead alone.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace parvanta::sim {

class LockstepClock {
public:
    // speed: virtual seconds per real second; maxStep: longest frame in
    // virtual seconds (the game's polls and tweens stay smooth below it).
    explicit LockstepClock(double speed = 50, double maxStep = 0.1, double minStep = 0.02)
        : speed_(speed), maxStep_(maxStep), minStep_(std::min(minStep, maxStep)), start_(Clock::now()) {}

    // Waits until at least minStep of virtual time is due and returns the
    // next frame's dt, the same for every device.
    double nextFrame() {
        double due = dueVirtual() - virtual_;
        if (due < minStep_) {
            std::this_thread::sleep_for(std::chrono::duration<double>((minStep_ - due) / speed_));
            due = dueVirtual() - virtual_;
        }
        double dt = std::clamp(due, minStep_, maxStep_);
        if (due > 4 * maxStep_) {
            // Behind (the frames cost more than real time allows): carry on
            // from here at the same speed rather than racing to catch up.
            start_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>((virtual_ + dt) / speed_));
        }
        virtual_ += dt;
        return dt;
    }

    double now() const { return virtual_; }
    double speed() const { return speed_; }
    // From now on at `speed`; virtual time goes on from where it is.
    void setSpeed(double speed) {
        speed_ = speed;
        start_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(virtual_ / speed_));
    }

private:
    using Clock = std::chrono::steady_clock;
    double dueVirtual() const { return std::chrono::duration<double>(Clock::now() - start_).count() * speed_; }

    double speed_, maxStep_, minStep_;
    Clock::time_point start_;
    double virtual_ = 0;
};

}  // namespace parvanta::sim
