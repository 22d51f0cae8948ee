// The device's usage queue: counts by UTC day and name, their file, its
// bounds, damaged files and the batches cut for the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "player/analytics_log.h"
#include "player/my_player_data.h"
#include "player/serializer.h"
#include "player/ticks.h"
#include "player/usage_day.h"
#include "player/usage_queue.h"
#include "player/usage_queue_file.h"
#include "wire/social_messages.h"

namespace parvanta {
namespace {

// The number a queue gives its first batch when no usable file says otherwise.
constexpr std::int64_t kFirstBatch = 500;
// The tests' today: 2026-12-25, noon UTC.
constexpr std::int64_t kNoonOfChristmas = 1'798'200'000;

class UsageQueueTest : public ::testing::Test {
protected:
    // The clock stands still at the tests' today. Bounds are measured from the current day, so
    // with the real clock the fixed dates below would drift out of range.
    void SetUp() override {
        device.install(std::make_shared<TicksClock>(TicksClock{[] { return ticksFromUnixTime(kNoonOfChristmas, 0, 0); }}));
    }
    Storage& storage() { return device.storage(); }
    // Opening reads whatever file is in the storage, so a second call with the same storage stands
    // for a restart of the app.
    UsageQueue open(UsageBounds bounds = {}) { return UsageQueue(storage(), kFirstBatch, bounds); }
    void writeFile(const std::string& text) {
        ASSERT_TRUE(storage().writeAtomic(UsageQueue::kFileName, Bytes(text.begin(), text.end())));
    }
    // The marker for a missing file keeps it apart from a file that exists but is empty, which is
    // one of the damaged cases.
    std::string fileText(const std::string& name = UsageQueue::kFileName) {
        const auto bytes = storage().read(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<absent>";
    }

    // The order of these two members matters: the scope takes the device, so the device must be
    // constructed before it and destroyed after it.
    Device device;
    Device::Scope scope{device};
};

TEST(UsageDay, UnixSecondsNameTheirUtcDay) {
    // The pairs sit on day edges: 86'399 is the last second of the first day and 86'400 opens the
    // next. Second -1 must round down to 1969-12-31, where plain integer division would give day
    // 0. The year 2000 has a February 29, but 2100 has none, so its day 59 counted from 0 is March
    // 1.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01"},           {86'399, "1970-01-01"},          {86'400, "1970-01-02"},
        {-1, "1969-12-31"},          {951'782'400, "2000-02-29"},     {951'868'799, "2000-02-29"},
        {1'798'156'800, "2026-12-25"}, {1'798'243'199, "2026-12-25"}, {4'107'542'400, "2100-03-01"},
    };
    for (const auto& [seconds, day] : cases) EXPECT_EQ(usageDayOfUnixSeconds(seconds), day) << seconds;
}

TEST(UsageDay, OnlyRealDaysAndServerNamesAreTaken) {
    // Both the form and the calendar count: two-digit month and day, hyphens, and a date that
    // exists. A century is a leap year if 400 divides it, hence 2000 passes and 1900 fails.
    const std::pair<const char*, bool> days[] = {
        {"2026-12-25", true},  {"2024-02-29", true},  {"2000-02-29", true}, {"1900-02-29", false},
        {"2026-13-01", false}, {"2026-04-31", false}, {"2026-00-10", false}, {"2026-1-01", false},
        {"2026/12/25", false}, {"20261225", false},   {"", false},           {"2026-12-2x", false},
    };
    for (const auto& [text, ok] : days) EXPECT_EQ(isUsageDay(text), ok) << text;
    // A name may have 1 to 40 characters. Spaces and line breaks would also break the queue file,
    // where they separate the fields and the lines.
    const std::pair<std::string, bool> names[] = {
        {"freeFortuneSpin", true}, {"online2PlayerGameStart", true}, {"a_b", true},
        {"", false},               {"chat Buy", false},               {"chatBuy\n", false},
        {"ümlaut", false},         {std::string(40, 'a'), true},      {std::string(41, 'a'), false},
    };
    for (const auto& [text, ok] : names) EXPECT_EQ(isUsageName(text), ok) << text;
}

TEST_F(UsageQueueTest, EventsAddUpByDayAndName) {
    UsageQueue queue = open();
    // Two of the six are refused, one for its name and one for its day. They are logged in quotes
    // and leave no count behind.
    const std::pair<const char*, const char*> raised[] = {
        {"freeFortuneSpin", "2026-12-24"}, {"freeFortuneSpin", "2026-12-24"}, {"freeFortuneSpin", "2026-12-25"},
        {"chatBuy", "2026-12-24"},         {"not a name", "2026-12-24"},      {"chatBuy", "yesterday"},
    };
    for (const auto& [name, day] : raised) queue.record(name, day);
    // The counts come out by day and then by name, not in the order raised: chatBuy stands before
    // freeFortuneSpin on December 24 although it was recorded later.
    const std::vector<UsageCount> expected = {
        {"2026-12-24", "chatBuy", 1}, {"2026-12-24", "freeFortuneSpin", 2}, {"2026-12-25", "freeFortuneSpin", 1}};
    EXPECT_EQ(queue.counts().all(), expected);
    EXPECT_TRUE(device.log().contains("\"not a name\""));
    EXPECT_TRUE(device.log().contains("\"yesterday\""));
}

TEST_F(UsageQueueTest, TheDayChangesAtUtcMidnightWhateverTheLocalTime) {
    // 2026-12-25 23:59:59 UTC, on a device nine hours ahead of UTC.
    std::int64_t utcTicks = ticksFromUnixTime(1'798'243'199, 0, 0);
    // The first function of the clock gives local time and the second its offset from UTC. Local
    // time is already 08:59:59 on December 26 here, yet the first event belongs to December 25.
    const std::int64_t offset = 9 * 3600;
    device.install(std::make_shared<TicksClock>(
        TicksClock{[&] { return utcTicks + offset * kTicksPerSecond; }, [&] { return offset; }}));
    AnalyticsLog& log = device.state<AnalyticsLog>();
    log.logEvent("paidFortuneSpin");
    // Two seconds on, it is 00:00:01 UTC on December 26, so the next two events open a new day.
    utcTicks += 2 * kTicksPerSecond;
    log.logEvent("paidFortuneSpin");
    log.logEvent("paidFortuneSpin");
    const std::vector<UsageCount> expected = {{"2026-12-25", "paidFortuneSpin", 1}, {"2026-12-26", "paidFortuneSpin", 2}};
    EXPECT_EQ(log.usageQueue().counts().all(), expected);
    // The log keeps an entry per event, while the queue merges the two of the second day into one
    // count.
    EXPECT_EQ(log.events().size(), 3u);
}

TEST_F(UsageQueueTest, BeyondItsBoundsTheOldestDaysGo) {
    struct Case {
        UsageBounds bounds;
        std::vector<std::pair<const char*, const char*>> raised;  // name, day
        std::vector<std::string> daysKept;
    };
    // With at most 3 counts, the fourth one pushes out the whole of December 20, both its names,
    // and not just one entry. The last case raises the same name and day twice; that is a single
    // count, so two counts in total stay inside the bound and both days remain.
    const Case cases[] = {
        // 30 days ago and tomorrow are the edges the server still takes.
        {{30, 100},
         {{"a", "2026-11-25"}, {"a", "2026-11-24"}, {"b", "2026-12-26"}, {"b", "2026-12-27"}, {"c", "2025-12-25"}},
         {"2026-11-25", "2026-12-26"}},
        {{2, 100}, {{"a", "2026-12-25"}, {"a", "2026-12-22"}, {"b", "2026-12-23"}}, {"2026-12-23", "2026-12-25"}},
        {{30, 3}, {{"a", "2026-12-20"}, {"b", "2026-12-20"}, {"a", "2026-12-21"}, {"b", "2026-12-21"}},
         {"2026-12-21"}},
        {{30, 3}, {{"a", "2026-12-20"}, {"a", "2026-12-20"}, {"a", "2026-12-21"}}, {"2026-12-20", "2026-12-21"}},
    };
    for (const Case& c : cases) {
        UsageQueue queue = open(c.bounds);
        for (const auto& [name, day] : c.raised) queue.record(name, day);
        std::vector<std::string> days;
        // The counts are sorted by day, so comparing with the last day kept is enough to list each
        // day once.
        for (const UsageCount& count : queue.counts().all())
            if (days.empty() || days.back() != count.day) days.push_back(count.day);
        EXPECT_EQ(days, c.daysKept) << c.bounds.keptDays << " days, " << c.bounds.maxCounts << " counts";
        ASSERT_TRUE(queue.save());
        // Without this the next case would open with the counts of this one.
        storage().remove(UsageQueue::kFileName);
    }
    EXPECT_TRUE(device.log().contains("Usage queue: beyond its bounds"));
}

TEST_F(UsageQueueTest, ACountOfADayTheServerNoLongerTakesIsDroppedBeforeItsBatch) {
    UsageQueue queue = open();
    // November 25 is exactly 30 days before today and still accepted. The clock then moves on by
    // 86'400 seconds, which makes it 31 days old by the time a batch is cut.
    queue.record("chatBuy", "2026-11-25");
    queue.record("chatBuy", "2026-12-25");
    // A month later, the first day is beyond what the server takes.
    device.install(std::make_shared<TicksClock>(
        TicksClock{[] { return ticksFromUnixTime(kNoonOfChristmas + 86'400, 0, 0); }}));
    // Cutting a batch has to check the age of the counts again, because a count that was fine when
    // recorded can expire while it waits.
    const auto batch = queue.batchToSend();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->counts, (std::vector<UsageCount>{{"2026-12-25", "chatBuy", 1}}));
}

TEST_F(UsageQueueTest, ItsFileKeepsCountsAndTheWaitingBatchAcrossARestart) {
    {
        UsageQueue queue = open();
        queue.record("chatBuy", "2026-12-24");
        const auto batch = queue.batchToSend();
        ASSERT_TRUE(batch);
        // The batch was cut already, so this event may not join it. It starts a new count for the
        // same day and name, which is why chatBuy appears in the file on both a "b" and a "c"
        // line.
        queue.record("chatBuy", "2026-12-24");
        queue.record("memeBuy", "2026-12-25");
        ASSERT_TRUE(queue.save());
    }
    // The "b" lines belong to the waiting batch 500 and the "c" lines to counts not yet in a
    // batch. The next number, 501, is stored too, so a number is not given out twice after a
    // restart.
    EXPECT_EQ(fileText(),
              "parvanta-usage 1\nnext 501\nbatch 500\nb 2026-12-24 chatBuy 1\n"
              "c 2026-12-24 chatBuy 1\nc 2026-12-25 memeBuy 1\n");
    // The first batch number passed here differs from the stored one on purpose: the file wins,
    // and the waiting batch keeps number 500.
    UsageQueue again = UsageQueue(storage(), 9999);
    ASSERT_TRUE(again.pending());
    EXPECT_EQ(*again.pending(), (UsageBatch{500, {{"2026-12-24", "chatBuy", 1}}}));
    EXPECT_EQ(again.counts().size(), 2u);
    // The batch still waiting goes again as it was.
    EXPECT_EQ(again.batchToSend(), again.pending());
}

TEST_F(UsageQueueTest, AForeignOrDamagedFileIsSetAsideAndTheRecordIsUntouched) {
    StringDictionary record;
    record.set("Coins", "10000");
    ASSERT_TRUE(Serializer::Save(storage(), MyPlayerData::SaveFileName, record));
    // The player's record lies in the same storage. Its bytes are compared at the end to show that
    // setting the usage file aside does not touch it.
    const auto recordBytes = storage().read(MyPlayerData::SaveFileName);
    const std::string good = "parvanta-usage 1\nnext 3\n";
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty"},
        {"PK\x03\x04 binary junk", "not a usage queue"},
        {"parvanta-usage 2\nnext 3\n", "not a usage queue"},
        {good + "c 2026-12-25 chatBuy 2", "not ended"},
        {good + "c 2026-12-25 chatBuy 0\n", "line 3"},
        {good + "c 2026-12-25 chatBuy -4\n", "line 3"},
        {good + "c 2026-12-25 chatBuy 99999999999\n", "line 3"},
        {good + "c 2026-02-30 chatBuy 1\n", "line 3"},
        {good + "c 2026-12-25 chat;Buy 1\n", "line 3"},
        {good + "c 2026-12-25 chatBuy 1\nc 2026-12-25 chatBuy 1\n", "line 4"},
        {good + "b 2026-12-25 chatBuy 1\n", "line 3"},
        {good + "batch 4\n", "a batch without counts"},
        {good + "x whatever\n", "line 3"},
        {"parvanta-usage 1\nc 2026-12-25 chatBuy 1\n", "no batch number"},
        {std::string(UsageQueue::kMaxFileBytes + 1, 'c'), "larger than"},
    };
    for (const auto& [text, why] : cases) {
        writeFile(text);
        // The file is read and judged while the queue is being constructed, so the checks below
        // need no further call.
        UsageQueue queue = open();
        EXPECT_TRUE(queue.counts().empty()) << why;
        EXPECT_FALSE(queue.pending()) << why;
        EXPECT_FALSE(storage().exists(UsageQueue::kFileName)) << why;
        // The refused text is kept byte for byte under the suffixed name. The next case replaces
        // it, since the name is the same.
        EXPECT_EQ(fileText(std::string(UsageQueue::kFileName) + UsageQueue::kRefusedSuffix), text) << why;
        EXPECT_TRUE(device.log().contains(why)) << why;
        // The fresh queue counts and numbers its batches from the new start.
        queue.record("chatBuy", "2026-12-25");
        // The number comes from the constructor and not from the "next 3" in the refused file.
        EXPECT_EQ(queue.batchToSend()->number, kFirstBatch) << why;
    }
    EXPECT_EQ(storage().read(MyPlayerData::SaveFileName), recordBytes);
}

TEST_F(UsageQueueTest, ABatchIsForgottenOnlyOnItsOwnNumber) {
    UsageQueue queue = open();
    // One count for each of 30 days, from November 26 to today. That is more than one batch
    // carries, and the rest fits in a second.
    for (int day = -29; day <= 0; ++day) queue.record("storePageVisit", usageDayFromNow(day));
    const auto first = queue.batchToSend();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, kFirstBatch);
    EXPECT_EQ(first->counts.size(), wire::kMaxUsageEventsPerBatch);
    EXPECT_EQ(first->counts.front().day, "2026-11-26");  // oldest first
    // Until its answer, the same batch is the one to send, however often asked.
    EXPECT_EQ(queue.batchToSend(), first);
    // Answers for the neighbouring numbers return false and leave the waiting batch as it is, so a
    // late or stray answer cannot discard counts the server has not stored.
    EXPECT_FALSE(queue.stored(kFirstBatch + 1));
    EXPECT_FALSE(queue.stored(kFirstBatch - 1));
    EXPECT_FALSE(queue.refused(kFirstBatch + 1));
    EXPECT_EQ(queue.pending(), first);
    EXPECT_TRUE(queue.stored(kFirstBatch));
    EXPECT_FALSE(queue.pending());
    const auto second = queue.batchToSend();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number, kFirstBatch + 1);
    EXPECT_EQ(second->counts.size(), 30 - wire::kMaxUsageEventsPerBatch);
    // Refused as invalid, a batch is dropped: it would never be taken.
    EXPECT_TRUE(queue.refused(second->number));
    EXPECT_TRUE(device.log().contains("refused batch " + std::to_string(second->number)));
    // A refused batch does not return its counts to the queue. Both batches are settled now, so
    // there is nothing left to cut.
    EXPECT_FALSE(queue.batchToSend());
    EXPECT_FALSE(queue.stored(second->number));  // a repeated answer changes nothing
}

TEST_F(UsageQueueTest, ACountLargerThanTheWireCarriesTravelsInParts) {
    UsageQueue queue = open();
    // The count ends five above the wire's limit. The first batch takes the limit and leaves 5
    // under the same day and name for the next one.
    for (int i = 0; i < wire::kMaxUsageCount + 5; ++i) queue.record("paidFortuneSpin", "2026-12-25");
    const std::pair<std::int64_t, int> expected[] = {{kFirstBatch, wire::kMaxUsageCount}, {kFirstBatch + 1, 5}};
    for (const auto& [number, count] : expected) {
        const auto batch = queue.batchToSend();
        ASSERT_TRUE(batch);
        EXPECT_EQ(batch->counts, (std::vector<UsageCount>{{"2026-12-25", "paidFortuneSpin", count}}));
        // Needed before the next round: until this batch is acknowledged, batchToSend would return
        // it again instead of the remaining 5.
        EXPECT_TRUE(queue.stored(number));
    }
}

TEST_F(UsageQueueTest, SavesComeAtMostOncePerIntervalAndAFailedOneIsTriedAgain) {
    // The cast relies on the plain Device of these tests keeping its files in memory; it gives
    // access to the write counter and to the simulated failure.
    auto& memory = static_cast<MemoryStorage&>(storage());
    UsageQueue queue = open();
    const int before = memory.writeCount();
    const double interval = UsageQueue::kSaveInterval;
    struct Step {
        double at;
        int events;
        bool failWrites;
        int writesSoFar;
    };
    // The times follow from one rule: a save is due one interval after the first unsaved change.
    // The change at interval + 0.5 is therefore due at 2 * interval + 0.5, and when that write
    // fails, the next try comes at 3 * interval + 0.5. The counter does not include the failed
    // write.
    const Step steps[] = {
        {0.0, 1, false, 0},                  // the first change waits a whole interval
        {interval - 0.1, 3, false, 0},       // events meanwhile are in the same save
        {interval, 0, false, 1},
        {interval + 0.5, 2, false, 1},       // a new change waits its own interval
        {2 * interval, 0, false, 1},
        {2 * interval + 0.5, 0, true, 1},    // the disk is full: nothing written, the counts kept
        {2.5 * interval + 0.5, 0, false, 1}, // the next try waits an interval too
        {3 * interval + 0.5, 0, false, 2},
        {10 * interval, 0, false, 2},        // nothing changed, nothing written
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.events; ++i) queue.record("rateAppClick", "2026-12-25");
        memory.failWrites(s.failWrites);
        queue.saveIfDue(s.at);
        EXPECT_EQ(memory.writeCount() - before, s.writesSoFar) << "at " << s.at;
    }
    EXPECT_FALSE(queue.unsaved());
    // A second queue on the same storage reads what was really written: 1 + 3 + 2 = 6 events, none
    // lost to the failed save.
    EXPECT_EQ(UsageQueue(storage(), 1).counts().countOf("2026-12-25", "rateAppClick"), 6);
    EXPECT_TRUE(device.log().contains("Usage queue: saving"));
}

}  // namespace
}  // namespace parvanta
