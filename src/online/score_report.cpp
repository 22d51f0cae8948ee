/*
 * Carries the wallet's coin balance to the social services through a small schedule. The wallet's
 * observer puts each new balance into the schedule, and the frame update sends what is due while
 * the connection is ready. The schedule is given the time by its caller and never reads a clock,
 * and nextWakeIn turns its state into how long the device may sleep.
 */
#include "online/score_report.h"

#include <algorithm>
#include <limits>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/local_player.h"

namespace parvanta {

std::int32_t ScoreReportSchedule::scoreOf(long long coins) {
    constexpr long long low = std::numeric_limits<std::int32_t>::min();
    constexpr long long high = std::numeric_limits<std::int32_t>::max();
    // Clamped before the cast: 3,000,000,000 coins become 2,147,483,647 instead of a wrapped
    // value.
    return static_cast<std::int32_t>(std::clamp(coins, low, high));
}

void ScoreReportSchedule::balanceChanged(long long coins) {
    // latest_ survives a send while waiting_ is emptied by it, which is how connected() can queue
    // the same balance again.
    latest_ = scoreOf(coins);
    waiting_ = latest_;
}

void ScoreReportSchedule::connected() {
    waiting_ = latest_;
    nextAllowed_ = -kReportInterval;
}

std::optional<std::int32_t> ScoreReportSchedule::due(double now) const {
    if (!waiting_ || now < nextAllowed_) return std::nullopt;
    return waiting_;
}

void ScoreReportSchedule::sent(double now) {
    waiting_.reset();
    // After a send at 12 s, balances of 400 at 13 s and 350 at 15 s overwrite each other, and only
    // 350 goes at 17 s.
    nextAllowed_ = now + kReportInterval;
}

double ScoreReportSchedule::wakeIn(double now) const {
    if (!waiting_) return kNever;
    return std::max(0.0, nextAllowed_ - now);
}

void ScoreReport::keepOn(Engine& engine) {
    // Looked up by name, so a repeated call adds no second reporter.
    if (engine.find(kObjectName)) return;
    Element& object = engine.create(kObjectName);
    object.add<ScoreReport>();
    engine.dontDestroyOnLoad(object);
}

void ScoreReport::awake() {
    wallet_ = &LocalPlayer::current().wallet;
    watch_ = wallet_->observe([this](int coins, int) { schedule_.balanceChanged(coins); });
}

void ScoreReport::onDestroy() {
    if (wallet_ && watch_) wallet_->forget(watch_);
    watch_ = 0;
}

bool ScoreReport::connectionReady() const {
    const RealtimeClient* client = Device::current().find<RealtimeClient>();
    return client && !client->offlineMode() && client->isConnectedAndReady();
}

void ScoreReport::update(double) {
    const bool ready = connectionReady();
    // Only the change from not ready to ready counts as a new connection; calling this every frame
    // would lift the interval each time.
    if (ready && !wasReady_) schedule_.connected();
    wasReady_ = ready;
    if (!ready) return;
    const double now = engine().now();
    const std::optional<std::int32_t> score = schedule_.due(now);
    if (!score) return;
    // Needs no null check: connectionReady() has just found the client in this same update.
    RealtimeClient* client = Device::current().find<RealtimeClient>();
    if (client->sendSocial(wire::ReportScore{*score})) {
        schedule_.sent(now);
        logInfo("Score reported: " + std::to_string(*score));
    } else {
        // The score stays waiting, and a balance that changes before the next try replaces it.
        schedule_.refused(now);
    }
}

// A connection becoming ready wakes the device by itself (its callbacks are
// work for the next frame), so a waiting score needs no polling meanwhile: an
// idle offline menu stays idle.
double ScoreReport::nextWakeIn() const {
    const bool ready = connectionReady();
    // Wakes at once so that update() records the change; until it does, the schedule's times may
    // belong to the previous connection.
    if (ready != wasReady_) return 0.0;
    return ready ? schedule_.wakeIn(engine().now()) : kNever;
}

}  // namespace parvanta
