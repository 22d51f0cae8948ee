// Sends the device's usage queue (player/usage_queue.h) to the server on
// the room connection, and keeps the queue's file saved. One per device, on
// the kept connection object beside OnlineSession.
//
// A batch goes only on a welcomed connection whose user id this device has
// proven with its secret (the server keeps usage only for such ids), one at
// a time and at most one every kBatchInterval seconds. The queue forgets a
// batch only on that batch's `usageStored`; a `socialFailed` for `usage`
// (a rate limit, the id not yet bound, the store unavailable), a lost
// connection or an answer that never comes leaves it in the queue, and the
// same batch, with the same number, goes again later. Only a batch refused
// as invalid (kOperationInvalid: it would be refused again, and hold back
// every later one) is dropped, with a log line. Nothing here ever
// waits: a frame only looks at the clock, and an idle device has nothing
// to wake up for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/behaviour.h"
#include "platform/realtime.h"
#include "player/usage_queue.h"

namespace parvanta {

class UsageUpload : public Behaviour, public RealtimeCallbacks {
public:
    // The server takes ten batches a minute from a connection.
    static constexpr double kBatchInterval = 10.0;
    // A batch with no answer after this long goes again.
    static constexpr double kAnswerWait = 60.0;
    // After a refusal (rate limit, the id not yet bound, the server's store
    // unavailable) the next try waits this long.
    static constexpr double kRetryAfterRefusal = 60.0;

    void awake() override;
    // Saves the queue when due and sends a batch when one may go.
    void update(double dt) override;
    // Never while there is nothing to save or send: an idle device sleeps.
    double nextWakeIn() const override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void onConnectedToMaster() override;
    void onDisconnected(DisconnectCause cause) override;
    void onSocialEvent(const wire::SocialEventMessage& event) override;

    // The number of the batch sent and not yet answered.
    std::optional<std::int64_t> batchInFlight() const { return inFlight_; }

private:
    void sendWhenDue();
    bool mayUpload() const;
    void onStored(std::int64_t batch);
    void onRefused(const wire::SocialFailed& failed);
    RealtimeClient* client() const;

    UsageQueue* queue_ = nullptr;
    bool registered_ = false;
    bool welcomed_ = false;
    // mayUpload() at the last update; a callback since then asks for another look.
    bool uploadable_ = false;
    bool lookAgain_ = false;
    std::optional<std::int64_t> inFlight_;
    double sentAt_ = 0;
    double nextSendAt_ = 0;
    std::string lastScene_;
};

}  // namespace parvanta
