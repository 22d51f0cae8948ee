/*
 * Drives the usage queue from the frame loop: update() saves it when due and sends a batch when
 * connection, identity and clock allow, and the answers come back as callbacks. inFlight_ holds
 * the number of the batch awaiting its answer, nextSendAt_ the earliest time for another.
 * Callbacks that change these set lookAgain_, so that nextWakeIn() asks for a frame at once.
 * awake() must run before update(), which uses queue_ untested.
 */
#include "online/usage_upload.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "player/analytics_log.h"
#include "wire/realtime_codec.h"

namespace parvanta {
namespace {

constexpr std::string_view kGuestPrefix = "guest-";

wire::ReportUsage reportOf(const UsageBatch& batch) {
    wire::ReportUsage report{batch.number, {}};
    for (const UsageCount& c : batch.counts) report.events.push_back({c.name, c.day, c.count});
    return report;
}

}  // namespace

void UsageUpload::awake() {
    queue_ = &Device::current().state<AnalyticsLog>().usageQueue();
    if (RealtimeClient* c = client()) {
        c->addCallbackTarget(this);
        registered_ = true;
    }
    lastScene_ = engine().activeScene();
}

void UsageUpload::onDestroy() {
    if (registered_)
        if (RealtimeClient* c = client()) c->removeCallbackTarget(this);
    registered_ = false;
    if (queue_) queue_->save();
}

void UsageUpload::onApplicationPause(bool paused) {
    // The system may end a paused app without a word.
    if (paused && queue_) queue_->save();
}

void UsageUpload::update(double) {
    lookAgain_ = false;
    if (engine().activeScene() != lastScene_) {
        lastScene_ = engine().activeScene();
        queue_->save();
    }
    queue_->saveIfDue(engine().now());
    // Kept for nextWakeIn(): without it, counts waiting for a usable connection would keep waking
    // the device.
    uploadable_ = mayUpload();
    sendWhenDue();
}

double UsageUpload::nextWakeIn() const {
    if (!queue_) return kNever;
    if (lookAgain_) return 0;
    const double now = engine().now();
    double next = queue_->nextSaveIn(now);
    if (uploadable_ && (queue_->pending() || !queue_->counts().empty())) {
        // With a batch sent at 100 and no answer by 130, the due time is 160, so the wake comes in
        // 30 seconds, or sooner if a save is due first.
        const double due = inFlight_ ? sentAt_ + kAnswerWait : nextSendAt_;
        next = std::min(next, std::max(0.0, due - now));
    }
    return next;
}

bool UsageUpload::mayUpload() const {
    const RealtimeClient* c = client();
    if (!welcomed_ || !c || c->offlineMode() || !c->isConnectedAndReady()) return false;
    const OnlineSession* session = OnlineLinks::current().session;
    return session && !session->guest.identitySecret.empty() && !session->guest.playerId.starts_with(kGuestPrefix);
}

void UsageUpload::sendWhenDue() {
    const double now = engine().now();
    // Once kAnswerWait has passed the answer is given up, and the queue is asked for a batch again
    // although inFlight_ is still set.
    if (inFlight_ && now - sentAt_ < kAnswerWait) return;
    if (now < nextSendAt_ || !mayUpload()) return;
    const std::optional<UsageBatch> batch = queue_->batchToSend();
    if (!batch) return;
    // Moved on before sending, so a send that fails also waits out the interval and is not
    // repeated every frame.
    nextSendAt_ = now + kBatchInterval;
    if (!client()->sendSocial(reportOf(*batch))) return;
    inFlight_ = batch->number;
    sentAt_ = now;
}

void UsageUpload::onConnectedToMaster() {
    const RealtimeClient* c = client();
    welcomed_ = c && !c->offlineMode();
    lookAgain_ = true;
}

void UsageUpload::onDisconnected(DisconnectCause) {
    // An answer can no longer come on this connection: the batch goes again
    // on the next one.
    welcomed_ = false;
    // nextSendAt_ is left alone, so the pause between batches holds across a reconnection too.
    inFlight_.reset();
    lookAgain_ = true;
}

void UsageUpload::onSocialEvent(const wire::SocialEventMessage& event) {
    std::visit(
        [this](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, wire::UsageStored>) onStored(m.batch);
            if constexpr (std::is_same_v<M, wire::SocialFailed>) onRefused(m);
        },
        event);
}

void UsageUpload::onStored(std::int64_t batch) {
    lookAgain_ = true;
    if (!queue_->stored(batch)) return;
    // A late answer to an earlier batch must not clear the one now in flight, hence the
    // comparison.
    if (inFlight_ == batch) inFlight_.reset();
}

void UsageUpload::onRefused(const wire::SocialFailed& failed) {
    // Refusals of other requests arrive here as well. No batch number is read from a refusal, so
    // it is taken to mean the one in flight.
    if (failed.op != "usage" || !inFlight_) return;
    lookAgain_ = true;
    if (failed.code == wire::kOperationInvalid) {
        queue_->refused(*inFlight_);
        inFlight_.reset();
        return;
    }
    logWarning("Usage upload: batch " + std::to_string(*inFlight_) + " refused (" + std::to_string(failed.code) + " " +
               failed.message + "); it stays queued for a later try");
    inFlight_.reset();
    // Replaces the shorter interval set at sending: a batch sent at 100 and refused at 101 is
    // tried again from 161, not from 110.
    nextSendAt_ = engine().now() + kRetryAfterRefusal;
}

RealtimeClient* UsageUpload::client() const { return Device::current().find<RealtimeClient>(); }

}  // namespace parvanta
