// The connection while the app is in the background: a phone stops running
// frames, so a KeepAliveTimer on another thread pings the server every few
// seconds of real time and, once the app has been away longer than the
// keep-alive, closes the connection. Nothing here may touch the game or the
// log: it runs on the timer's thread under mutex_, and the main thread hears
// of an expiry through the transport's Closed event (onDisconnected(Timeout)).
#include <chrono>

#include "online/network_realtime_client.h"
#include "platform/log.h"

namespace parvanta {

namespace {

std::int64_t millisecondsOf(NetworkRealtimeClient::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

bool NetworkRealtimeClient::paused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void NetworkRealtimeClient::setPaused(bool paused) {
    bool startTimer = false;
    bool expired = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paused == paused_) return;
        const Clock::time_point now = now_();
        if (paused) {
            paused_ = true;
            pausedSince_ = now;
            lastPing_ = now - kBackgroundPingInterval;  // the first ping goes at once
            startTimer = keepAliveSeconds_ > 0;
        } else {
            // Away longer than the keep-alive with nobody to notice (no timer,
            // or a timer frozen with the app): the connection is given up now.
            if (!keepAliveExpired_ && linkOpen_ && keepAliveSeconds_ > 0 &&
                now - pausedSince_ >= std::chrono::duration<float>(keepAliveSeconds_)) {
                keepAliveExpired_ = true;
                transport_->close();
            }
            paused_ = false;
            expired = keepAliveExpired_;
        }
    }
    if (paused) {
        keepAliveTick();
        if (startTimer && keepAliveTimer_)
            keepAliveTimer_->start(kBackgroundPingInterval / 2, [this] { keepAliveTick(); });
    } else {
        // Outside the lock: stop() waits for a tick that may be waiting for it.
        if (keepAliveTimer_) keepAliveTimer_->stop();
        if (expired) logWarning("realtime: the app was away longer than the keep-alive; connection given up");
    }
}

void NetworkRealtimeClient::keepAliveTick() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!paused_ || keepAliveExpired_ || !linkOpen_ || keepAliveSeconds_ <= 0) return;
    const Clock::time_point now = now_();
    if (now - pausedSince_ >= std::chrono::duration<float>(keepAliveSeconds_)) {
        keepAliveExpired_ = true;
        transport_->close();
        return;
    }
    if (now - lastPing_ < kBackgroundPingInterval) return;
    lastPing_ = now;
    transport_->send(wire::encode(wire::ClientMessage{wire::Ping{millisecondsOf(now)}}));
}

}  // namespace parvanta
