// What a measured client keeps whichever relay it speaks to: its place in
// the run (room and seat), its one settling and its one failure, and the
// paced raising of its DiceRoll-sized events. Each client owns one and
// speaks its own protocol around it.
#pragma once

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <string>

#include "load_run.h"

namespace parvanta::load {

class MeasuredClient {
public:
    // `label` starts each failure line ("client", "nats client").
    MeasuredClient(boost::asio::io_context& io, LoadRun& run, int client, std::string label);

    int client() const { return client_; }
    int room() const { return room_; }
    int seat() const { return seat_; }

    // The run counts each client settled once: greeted, or failed first.
    void settle();
    // The first failure is the run's; later ones and any after the run stopped are not.
    void fail(const std::string& why);

    // From now until the run stops, at each tick of the client's schedule
    // while the run raises: counts a send and hands `send` the payload.
    // `owner` is kept alive meanwhile.
    void startRaising(std::shared_ptr<void> owner, std::function<void(const std::string& payload)> send);

private:
    void raiseSoon(std::shared_ptr<void> owner, std::function<void(const std::string& payload)> send);

    LoadRun& run_;
    boost::asio::steady_timer timer_;
    int client_, room_, seat_;
    std::string label_;
    bool settled_ = false;
    bool failed_ = false;
    RaiseSchedule schedule_;
};

}  // namespace parvanta::load
