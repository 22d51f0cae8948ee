/*
 * Paces one client's sends with a timer that re-arms itself, and passes the client's settling and
 * its failure on to the run at most once each. A failure settles the client too, so the run can
 * connect the next one even when no greeting ever came.
 */
#include "measured_client.h"

#include "traffic_payload.h"

namespace parvanta::load {

MeasuredClient::MeasuredClient(boost::asio::io_context& io, LoadRun& run, int client, std::string label)
    : run_(run), timer_(io), client_(client), room_(run.roomOf(client)), seat_(run.seatOf(client)),
      label_(std::move(label)), schedule_(run.options()) {}

void MeasuredClient::settle() {
    if (!std::exchange(settled_, true)) run_.settled();
}

void MeasuredClient::fail(const std::string& why) {
    if (run_.stopped() || failed_) return;
    failed_ = true;
    settle();
    run_.clientFailed(label_ + " " + std::to_string(room_) + "/" + std::to_string(seat_) + ": " + why);
    // A wait still pending completes with an error, which ends the chain of ticks and releases the
    // owner it holds.
    timer_.cancel();
}

void MeasuredClient::startRaising(std::shared_ptr<void> owner, std::function<void(const std::string& payload)> send) {
    raiseSoon(std::move(owner), std::move(send));
}

void MeasuredClient::raiseSoon(std::shared_ptr<void> owner, std::function<void(const std::string& payload)> send) {
    timer_.expires_at(schedule_.next());
    timer_.async_wait([this, owner = std::move(owner), send = std::move(send)](const boost::system::error_code& error) {
        if (error || run_.stopped()) return;
        if (run_.raising()) {
            const std::int64_t now = nowMicros();
            // The value runs from 1 to 6: now = 1000003 leaves remainder 1 and gives 2.
            const std::string payload = trafficPayload(1 + static_cast<int>(now % 6), seat_, now);
            run_.figures().sent(now);
            send(payload);
        }
        raiseSoon(owner, send);
    });
}

}  // namespace parvanta::load
