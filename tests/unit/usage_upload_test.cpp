// The usage queue's way to the server over the scripted service: one batch
// in flight, forgotten only on its acknowledgement, kept through refusals,
// lost connections and silence, and kept on disk for a later start.
#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

#include "online/usage_upload.h"
#include "player/analytics_log.h"
#include "player/usage_day.h"
#include "player/scene_names.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::OnlineAppDevice;
using appdev::TempFolder;

// From raising an event to its batch leaving, at most: the interval kept
// after an earlier batch, and a frame.
constexpr double kUntilSent = UsageUpload::kBatchInterval + 0.5;

// Adds up over the entries, because one name can appear in a report several times, once for each
// day.
int countIn(const wire::ReportUsage& report, const std::string& name) {
    int total = 0;
    for (const wire::UsageCount& c : report.events) total += c.name == name ? c.count : 0;
    return total;
}

class UsageUploadTest : public ::testing::Test {
public:
    // The upload runs as part of the app, so each test begins with the phone at the menu.
    void SetUp() override { ASSERT_TRUE(phone.reachMenu()); }
    AnalyticsLog& analytics() { return phone.device.state<AnalyticsLog>(); }
    UsageQueue& queue() { return analytics().usageQueue(); }
    std::vector<wire::ReportUsage> reports() { return phone.service->sentSocial<wire::ReportUsage>(); }
    // The event is only handed to the service here; the frame that follows lets the app receive
    // it, so callers can check the queue straight away.
    void answer(wire::SocialEventMessage event) {
        phone.service->socialEvent(std::move(event));
        phone.frame();
    }

    OnlineAppDevice phone;
};

TEST_F(UsageUploadTest, ABatchIsForgottenOnlyOnItsOwnAcknowledgement) {
    analytics().logEvent("storePageVisit");
    analytics().logEvent("storePageVisit");
    analytics().logEvent("rateAppClick");
    phone.run(kUntilSent);
    ASSERT_EQ(reports().size(), 1u);
    const wire::ReportUsage first = reports().front();
    EXPECT_EQ(countIn(first, "storePageVisit"), 2);
    EXPECT_EQ(countIn(first, "rateAppClick"), 1);

    // One batch in flight: events raised meanwhile wait for the answer.
    analytics().logEvent("storePageVisit");
    // Half the answer wait is short enough that silence does not yet cause a resend. A second
    // report here would mean two batches in flight.
    phone.run(UsageUpload::kAnswerWait / 2);
    EXPECT_EQ(reports().size(), 1u);

    // Two acknowledgements with numbers next to the right one, and a failure that names another
    // operation. None of them answers this batch, so none may release or resend it.
    const wire::SocialEventMessage ignored[] = {
        wire::UsageStored{first.batch + 1},
        wire::UsageStored{first.batch - 1},
        wire::SocialFailed{"reportScore", wire::kRateLimited, "slow down"},
    };
    for (const auto& event : ignored) {
        answer(event);
        // A fatal check, because the next line reads through the optional.
        ASSERT_TRUE(queue().pending()) << event.index();
        EXPECT_EQ(queue().pending()->number, first.batch) << event.index();
    }
    EXPECT_EQ(reports().size(), 1u);
    answer(wire::UsageStored{first.batch});

    // The counts raised meanwhile are the next batch.
    phone.run(kUntilSent);
    ASSERT_EQ(reports().size(), 2u);
    // The number goes up by one once the batch is stored, and the new report holds just the visit
    // raised in between; rateAppClick went with the first batch and must not be counted twice.
    EXPECT_EQ(reports().back().batch, first.batch + 1);
    EXPECT_EQ(countIn(reports().back(), "storePageVisit"), 1);
    EXPECT_EQ(countIn(reports().back(), "rateAppClick"), 0);
    answer(wire::UsageStored{first.batch + 1});
    EXPECT_FALSE(queue().pending());
    EXPECT_TRUE(queue().counts().empty());
}

TEST_F(UsageUploadTest, WhatKeepsABatchSendsTheSameBatchAgain) {
    struct Case {
        const char* what;
        std::function<void(UsageUploadTest&)> happens;
        double resentWithin;
    };
    // The last value is the longest time allowed until the resend, in seconds. After a refusal or
    // silence it is that wait plus the usual time to send; after a lost connection it has to cover
    // connecting again.
    const Case cases[] = {
        {"the connection is lost", [](UsageUploadTest& t) { t.phone.service->drops(); }, 30},
        {"the server refuses it",
         [](UsageUploadTest& t) { t.answer(wire::SocialFailed{"usage", wire::kSocialUnavailable, "store"}); },
         UsageUpload::kRetryAfterRefusal + kUntilSent},
        {"no answer comes", [](UsageUploadTest&) {}, UsageUpload::kAnswerWait + kUntilSent},
    };
    for (const Case& c : cases) {
        // The cases share one phone, so the sent messages are cleared to make the report counts
        // start from zero. The acknowledgement at the end of each pass empties the queue for the
        // next.
        phone.service->social.clear();
        analytics().logEvent("paidFortuneSpin");
        phone.run(kUntilSent);
        ASSERT_EQ(reports().size(), 1u) << c.what;
        const wire::ReportUsage sent = reports().front();
        c.happens(*this);
        // Neither a lost connection, nor this refusal, nor silence lets go of the batch. It stays
        // pending until its number is acknowledged.
        EXPECT_TRUE(queue().pending()) << c.what;
        ASSERT_TRUE(phone.runUntil([&] { return reports().size() == 2; }, c.resentWithin)) << c.what;
        // The resend must carry the old number, otherwise the acknowledgement for it below would
        // not match the pending batch.
        EXPECT_EQ(reports().back().batch, sent.batch) << c.what;
        EXPECT_EQ(reports().back().events.size(), sent.events.size()) << c.what;
        EXPECT_EQ(countIn(reports().back(), "paidFortuneSpin"), 1) << c.what;
        answer(wire::UsageStored{sent.batch});
        EXPECT_FALSE(queue().pending()) << c.what;
    }
}

TEST_F(UsageUploadTest, BatchesAreSpacedByTheInterval) {
    // Enough counts for three batches, each answered at once.
    for (int day = 0; day < static_cast<int>(wire::kMaxUsageEventsPerBatch); ++day)
        for (const char* name : {"chatBuy", "emojiBuy", "memeBuy"}) queue().record(name, usageDayFromNow(-day));
    // With three names for each day, the loop above makes three times the batch limit in counts,
    // which is exactly three full batches.
    std::vector<double> sentAt;
    // The time limit ends the loop if the reports stop coming, so a failure shows in the size
    // check below and not as a test that hangs.
    while (sentAt.size() < 3 && phone.engine().now() < 5 * UsageUpload::kBatchInterval) {
        const std::size_t before = reports().size();
        phone.frame();
        if (reports().size() > before) {
            // The time is taken before the answer, since answering runs another frame and would
            // shift it.
            sentAt.push_back(phone.engine().now());
            // Answering at once leaves the interval as the only thing that can hold the next batch
            // back.
            answer(wire::UsageStored{reports().back().batch});
        }
    }
    ASSERT_EQ(sentAt.size(), 3u);
    for (std::size_t i = 1; i < sentAt.size(); ++i)
        EXPECT_GE(sentAt[i] - sentAt[i - 1], UsageUpload::kBatchInterval - 1e-6);
    // The small tolerance above allows for adding up frame times in floating point. An empty queue
    // here shows that the three batches took everything.
    EXPECT_TRUE(queue().counts().empty());
}

TEST_F(UsageUploadTest, ABatchRefusedAsInvalidIsDroppedAndTheNextOneGoes) {
    analytics().logEvent("emojiBuy");
    phone.run(kUntilSent);
    ASSERT_EQ(reports().size(), 1u);
    const std::int64_t refused = reports().front().batch;
    // Raised while the first batch is still in flight, so it waits outside that batch and survives
    // when the batch is dropped.
    analytics().logEvent("memeBuy");
    // The code decides what happens: kOperationInvalid drops the batch, whereas kSocialUnavailable
    // for the same operation keeps it for another try.
    answer(wire::SocialFailed{"usage", wire::kOperationInvalid, "day 2026-10-01 is more than 30 days ago"});
    phone.run(kUntilSent);
    ASSERT_EQ(reports().size(), 2u);
    // The dropped number is used up, and the next batch takes the one after it.
    EXPECT_EQ(reports().back().batch, refused + 1);
    EXPECT_EQ(countIn(reports().back(), "memeBuy"), 1);
    EXPECT_EQ(countIn(reports().back(), "emojiBuy"), 0);
}

TEST_F(UsageUploadTest, AnIdNotProvenSendsNothing) {
    // Without this secret the phone cannot prove its id. The event must then stay an ordinary
    // count: no batch is even cut, so pending stays empty too.
    phone.connection().guest.identitySecret.clear();
    analytics().logEvent("memeBuy");
    phone.run(3 * kUntilSent);
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(queue().pending());
    EXPECT_EQ(queue().counts().size(), 1u);
}

TEST(UsageQueueOnDisk, EventsRaisedOfflineLeaveAfterTheNextStart) {
    TempFolder folder;
    struct Stop {
        const char* what;
        std::function<void(AppDevice&)> stop;
    };
    // Three ways for a session to stop, each of which must leave the counts on disk. The last does
    // nothing itself, because the device ends when the block around it closes.
    const Stop stops[] = {
        {"the app is paused", [](AppDevice& phone) { phone.engine().setPaused(true); }},
        {"the scene changes",
         [](AppDevice& phone) {
             phone.engine().loadScene(names::kLoginSplash);
             phone.run(0.5);
         }},
        {"the device ends", [](AppDevice&) {}},
    };
    for (const Stop& s : stops) {
        {
            // The first device lives in its own block, so it is gone before the second one opens
            // the same folder.
            AppDevice offline(appdev::deviceOptions(folder.path()));
            ASSERT_TRUE(offline.reachMenu()) << s.what;
            offline.device.state<AnalyticsLog>().logEvent("offlineGameStart");
            offline.device.state<AnalyticsLog>().logEvent("offlineGameStart");
            offline.run(1);
            s.stop(offline);
            // For the case where the device ends, the file cannot be expected yet: the device is
            // still alive at this point and ends just after.
            if (std::string(s.what) != "the device ends") {
                EXPECT_TRUE(offline.device.storage().exists(UsageQueue::kFileName)) << s.what;
            }
        }
        OnlineAppDevice online(appdev::deviceOptions(folder.path()));
        ASSERT_TRUE(online.reachMenu()) << s.what;
        ASSERT_TRUE(online.runUntil([&] { return !online.service->sentSocial<wire::ReportUsage>().empty(); }, 2 * kUntilSent)) << s.what;
        const wire::ReportUsage report = online.service->sentSocial<wire::ReportUsage>().front();
        // Exactly 2, so the offline events came through once and nothing was left over from the
        // pass before.
        EXPECT_EQ(countIn(report, "offlineGameStart"), 2) << s.what;
        online.service->socialEvent(wire::UsageStored{report.batch});
        // Longer than the save interval, so that the emptied queue is written too. Otherwise the
        // next pass, which uses the same folder, could find the acknowledged batch again.
        online.run(UsageQueue::kSaveInterval + 1);
        EXPECT_TRUE(online.device.state<AnalyticsLog>().usageQueue().counts().empty()) << s.what;
        EXPECT_FALSE(online.device.state<AnalyticsLog>().usageQueue().pending()) << s.what;
    }
}

}  // namespace
}  // namespace parvanta
