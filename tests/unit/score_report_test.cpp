// The leaderboard score reports: the coin balance, coalesced on the device
// (one report every few seconds, the latest balance wins), reported again on
// every new connection, and never queued while the connection is not ready.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "online/score_report.h"
#include "player/local_player.h"
#include "player/wallet.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::OnlineAppDevice;
constexpr double kInterval = ScoreReportSchedule::kReportInterval;

TEST(ScoreReportSchedule, ScoresAreTheBalanceHeldWithinThirtyTwoBits) {
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        long long coins;
        std::int32_t score;
    } cases[] = {
        {0, 0}, {4000, 4000}, {-300, -300}, {kMax, kMax}, {kMax + 1, kMax}, {kMin, kMin}, {kMin - 5, kMin},
        {std::numeric_limits<long long>::max(), kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreReportSchedule::scoreOf(c.coins), c.score) << c.coins;
}

TEST(ScoreReportSchedule, ManyChangesBecomeOneReportOfTheLatestEachInterval) {
    // Each step: a time, the balances changed at it, and what is due after.
    struct Step {
        double at;
        std::vector<long long> changes;
        std::optional<std::int32_t> due;
    };
    const Step steps[] = {
        {0.0, {}, std::nullopt},                   // nothing changed: nothing to say
        {0.0, {5000, 4000, 4500}, 4500},           // the first report goes at once, with the latest
        {1.0, {4400, 4300}, std::nullopt},         // within the interval: it waits
        {kInterval - 0.01, {}, std::nullopt},
        {kInterval, {4200}, 4200},                 // the interval is over: the latest only
        {kInterval + 0.5, {}, std::nullopt},       // sent: nothing waits
        {3 * kInterval, {100}, 100},               // a change long after goes at once
    };
    ScoreReportSchedule schedule;
    for (const Step& step : steps) {
        for (long long coins : step.changes) schedule.balanceChanged(coins);
        EXPECT_EQ(schedule.due(step.at), step.due) << "at " << step.at;
        if (schedule.due(step.at)) schedule.sent(step.at);
    }
}

TEST(ScoreReportSchedule, ANewConnectionReportsTheBalanceAgainAtOnce) {
    ScoreReportSchedule schedule;
    schedule.balanceChanged(700);
    ASSERT_EQ(schedule.due(0), 700);
    schedule.sent(0);
    EXPECT_EQ(schedule.wakeIn(1), kNever) << "nothing waits";
    schedule.connected();
    EXPECT_EQ(schedule.due(1), 700) << "within the interval, but a new connection";
    schedule.refused(1);
    EXPECT_EQ(schedule.due(2), std::nullopt) << "a connection that took nothing is asked again later";
    EXPECT_EQ(schedule.due(1 + kInterval), 700);
}

std::vector<std::int32_t> reportedScores(const appdev::ScriptedRealtimeClient& service) {
    std::vector<std::int32_t> scores;
    for (const auto& request : service.social)
        if (const auto* report = std::get_if<wire::ReportScore>(&request)) scores.push_back(report->score);
    return scores;
}

TEST(ScoreReport, TheDeviceReportsAtLoginThenTheLatestBalanceOfEachBurst) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.run(0.5);
    Wallet& wallet = phone.localPlayer().wallet;
    const std::int32_t atLogin = wallet.coins();
    EXPECT_EQ(reportedScores(*phone.service), std::vector<std::int32_t>{atLogin}) << "one report at login";

    for (int spend : {100, 200, 300}) wallet.change(Currency::Coins, -spend);
    phone.run(1);
    EXPECT_EQ(reportedScores(*phone.service).size(), 1u) << "the burst waits for the interval";
    phone.run(kInterval);
    EXPECT_EQ(reportedScores(*phone.service), (std::vector<std::int32_t>{atLogin, atLogin - 600}));
}

TEST(ScoreReport, WithoutAConnectionOnlyTheLatestBalanceGoesOnceItIsBack) {
    OnlineAppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.run(kInterval + 1);
    const std::size_t before = reportedScores(*phone.service).size();
    phone.service->down = true;
    phone.service->drops();
    Wallet& wallet = phone.localPlayer().wallet;
    for (int gain : {1000, 2000, 3000}) {
        wallet.change(Currency::Coins, gain);
        phone.run(kInterval);
    }
    EXPECT_EQ(reportedScores(*phone.service).size(), before) << "nothing is sent, nothing queued";
    phone.service->down = false;
    ASSERT_TRUE(phone.runUntil([&] { return reportedScores(*phone.service).size() > before; }, 60));
    phone.run(2 * kInterval);
    const std::vector<std::int32_t> scores = reportedScores(*phone.service);
    ASSERT_EQ(scores.size(), before + 1) << "the old balances are not replayed";
    EXPECT_EQ(scores.back(), wallet.coins());
}

}  // namespace
}  // namespace parvanta
