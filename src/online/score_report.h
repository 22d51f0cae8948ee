// The player's leaderboard score is his coin balance: every change of it is
// reported to the social services, coalesced on the device (one report every
// kReportInterval at most, the latest balance wins) and once more on each new
// connection, so the board hears the balance at login. Offline, or while the
// connection is not ready, nothing piles up: the balance of the moment goes
// when the connection is ready again.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace parvanta {

class Wallet;

// The coalescing, apart from the engine and the connection.
class ScoreReportSchedule {
public:
    static constexpr double kReportInterval = 5.0;

    // The score a balance is reported as: held within the 32-bit range the
    // leaderboard keeps.
    static std::int32_t scoreOf(long long coins);

    void balanceChanged(long long coins);
    // A new connection: the balance is reported again, at once.
    void connected();
    // The score to send now, if one waits and its time has come.
    std::optional<std::int32_t> due(double now) const;
    void sent(double now);
    // The connection took nothing: the score waits one interval more.
    void refused(double now) { nextAllowed_ = now + kReportInterval; }
    // Seconds until due() may answer, with a waiting score; kNever without.
    double wakeIn(double now) const;

private:
    std::optional<std::int32_t> waiting_;
    std::int32_t latest_ = 0;
    double nextAllowed_ = -kReportInterval;
};

// Watches the local player's wallet and the device's realtime client from a
// kept object; keepOn makes it once per device.
class ScoreReport : public Behaviour {
public:
    static constexpr const char* kObjectName = "ScoreReport";
    static void keepOn(Engine& engine);

    void awake() override;
    void update(double dt) override;
    void onDestroy() override;
    double nextWakeIn() const override;

    const ScoreReportSchedule& schedule() const { return schedule_; }

private:
    bool connectionReady() const;

    ScoreReportSchedule schedule_;
    Wallet* wallet_ = nullptr;  // the device's, which outlives its elements
    int watch_ = 0;
    bool wasReady_ = false;
};

}  // namespace parvanta
