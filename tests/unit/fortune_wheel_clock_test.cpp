// When the free spin comes back: resumed from the record on every new
// window, across a clock set back or forward and a change of time zone,
// and from the local ticks of an older build's record.
#include <gtest/gtest.h>

#include <memory>

#include "platform/device.h"
#include "player/local_player.h"
#include "player/static_strings.h"
#include "player/ticks.h"
#include "ui/fortune_wheel_clock.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

constexpr std::int64_t kSecond = kTicksPerSecond;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr std::int64_t kInterval = 4 * kHour;
constexpr std::int64_t kStart = 639'000'000'000'000'000;  // a day in 2025, in UTC ticks

// A device whose clock and zone the test sets.
struct ClockedDevice {
    ClockedDevice() : scope(device) {
        device.install(std::make_shared<TicksClock>(
            TicksClock{[this] { return utc + offsetSeconds * kSecond; }, [this] { return offsetSeconds; }}));
    }
    FreeSpinClock clock() { return FreeSpinClock(LocalPlayer::current().record, device.prefs(), kInterval); }
    const std::string* recorded(const std::string& key) { return LocalPlayer::current().record.localData()->get(key); }

    Device device;
    Device::Scope scope;
    std::int64_t utc = kStart;
    std::int64_t offsetSeconds = 19800;  // UTC+05:30
};

TEST(FreeSpinClock, TheCountdownResumesFromTheLastFreeSpinWhateverTheClockDoes) {
    struct Case {
        const char* what;
        std::int64_t clockMoves;   // after the spin, before the window is made again
        std::int64_t zoneMoves;    // seconds
        std::int64_t remaining;
    };
    const Case cases[] = {
        {"the window made again at once", 0, 0, kInterval},
        {"an hour later", kHour, 0, 3 * kHour},
        {"the interval later", kInterval, 0, 0},
        {"a week later", 7 * 24 * kHour, 0, 0},
        {"the clock set back an hour", -kHour, 0, kInterval},
        {"the clock set back a year", -365 * 24 * kHour, 0, kInterval},
        {"the clock set forward an hour", kHour, 0, 3 * kHour},
        {"east by ten hours", 0, 36000, kInterval},
        {"west by ten hours", 0, -36000, kInterval},
        {"west by ten hours, an hour later", kHour, -36000, 3 * kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockedDevice phone;
        phone.clock().recordFreeSpin();
        phone.utc += c.clockMoves;
        phone.offsetSeconds += c.zoneMoves;
        EXPECT_EQ(phone.clock().remainingTicks(), c.remaining);
        EXPECT_EQ(phone.clock().remainingTicks(), c.remaining) << "a second window counts the same";
        EXPECT_EQ(phone.clock().ready(), c.remaining == 0);
    }
}

TEST(FreeSpinClock, AClockSetBackWaitsOneIntervalFromThereNotForEver) {
    ClockedDevice phone;
    phone.clock().recordFreeSpin();
    phone.utc -= 30 * 24 * kHour;
    EXPECT_EQ(phone.clock().remainingTicks(), kInterval);
    phone.utc += kInterval - kSecond;
    EXPECT_EQ(phone.clock().remainingTicks(), kSecond);
    phone.utc += kSecond;
    EXPECT_TRUE(phone.clock().ready()) << "one interval on the clock as it now stands";
}

TEST(FreeSpinClock, AllThreePlacesHoldTheFreeSpinAndAnOlderRecordIsReadInThePresentZone) {
    ClockedDevice phone;
    phone.clock().recordFreeSpin();
    const std::int64_t local = kStart + 19800 * kSecond;
    ASSERT_NE(phone.recorded(MyPlayerData::FortuneWheelLastFreeKey), nullptr);
    EXPECT_EQ(*phone.recorded(MyPlayerData::FortuneWheelLastFreeKey), formatInt(local)) << "local ticks, as ever";
    EXPECT_EQ(*phone.recorded(FreeSpinClock::UtcRecordKey), formatInt(kStart));
    EXPECT_EQ(phone.device.prefs().getString(std::string(PreferenceKeys::LastFreeTurnTimeTicks)), formatInt(local));

    struct Case {
        const char* what;
        const char* localValue;  // null: no key
        std::int64_t remaining;
    };
    const std::string hourAgo = formatInt(local - kHour);
    const Case cases[] = {
        {"an hour ago in local ticks", hourAgo.c_str(), 3 * kHour},
        {"no time at all", nullptr, kInterval},
        {"not a number", "soon", kInterval},
        {"in the future", "999999999999999999", kInterval},
        {"year one", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockedDevice older;
        auto& data = *LocalPlayer::current().record.localData();
        if (c.localValue) data.set(MyPlayerData::FortuneWheelLastFreeKey, c.localValue);
        EXPECT_EQ(older.clock().remainingTicks(), c.remaining);
        ASSERT_NE(older.recorded(FreeSpinClock::UtcRecordKey), nullptr) << "mended values are kept";
        EXPECT_EQ(older.clock().remainingTicks(), c.remaining);
    }
}

// While a switch of user waits for the new login there is no record: the
// menu's countdown, still ticking, must not write the keys that the login
// would then find and keep as a player's save (the new player started with
// no coins).
TEST(FreeSpinClock, WithNoRecordNothingIsCountedOrWritten) {
    ClockedDevice phone;
    LocalPlayer::current().record = MyPlayerData(nullptr);
    EXPECT_EQ(phone.clock().remainingTicks(), kInterval);
    EXPECT_FALSE(phone.clock().ready());
    EXPECT_EQ(LocalPlayer::current().record.localData(), nullptr);
    EXPECT_FALSE(phone.device.storage().exists(MyPlayerData::SaveFileName));
    EXPECT_EQ(phone.device.prefs().getString(std::string(PreferenceKeys::LastFreeTurnTimeTicks)), "");
}

TEST(FreeSpinClock, TheCountdownShowsHoursMinutesAndSecondsOnly) {
    struct Case {
        std::int64_t remaining;
        const char* text;
    };
    const Case cases[] = {
        {3 * kHour + 7 * 60 * kSecond + 45 * kSecond, "03:07:45"},
        {kSecond - 1, "00:00:00"},
        {0, "00:00:00"},
        {-kHour, "00:00:00"},
        {26 * kHour + kSecond, "02:00:01"},
        {4 * kHour, "04:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(countdownText(c.remaining), c.text) << c.remaining;
}

}  // namespace
}  // namespace parvanta
