// When the fortune wheel's free spin comes back, counted from the last free
// spin that the player record keeps, so that it resumes wherever the wheel
// is opened again (a new menu, a new start) instead of starting afresh.
//
// The record has kept the last free spin in ticks of local time
// ("FortuneWheelLastFreeTime", copied to the preference
// "LastFreeTurnTimeTicks"); local ticks jump when the device changes time
// zone, which would bring the spin early or push it back by the change.
// So the moment is also kept in ticks of UTC ("FortuneWheelLastFreeUtc"),
// read first; a record of an older build has only the local ticks, which
// are taken as written in the device's present zone. Both are still
// written, for an older build reading the same file.
//
// A last free spin later than now (the clock was set back after it) is
// moved to now and saved: the wait is then one interval from here, never
// longer, and setting the clock forward again grants nothing extra.
#pragma once

#include <cstdint>
#include <string>

#include "platform/prefs.h"
#include "player/my_player_data.h"

namespace parvanta {

class FreeSpinClock {
public:
    static inline const std::string UtcRecordKey = "FortuneWheelLastFreeUtc";

    FreeSpinClock(MyPlayerData& record, Prefs& prefs, std::int64_t intervalTicks)
        : record_(record), prefs_(prefs), interval_(intervalTicks) {}

    // The last free spin in ticks of UTC, mended as above (may save). A
    // record without one counts from now and keeps it; with no record at
    // all (no one logged in) it is now, and nothing is written.
    std::int64_t lastFreeUtc();
    // Ticks until the free spin is ready; 0 when it is.
    std::int64_t remainingTicks();
    bool ready() { return remainingTicks() < kTicksPerSecondShown; }
    std::int64_t interval() const { return interval_; }

    // The free spin is taken now: its moment in all three places, with
    // `alsoSet` in the record's same write.
    void recordFreeSpin(StringDictionary alsoSet = {});
    // The three values of a free spin taken at `utcTicks` (local ticks by
    // the present zone).
    static StringDictionary recordValues(std::int64_t utcTicks);
    // Copies the record's local ticks to the preference (what the wheel's
    // window does when it is created).
    void copyToPreference();

    // Below one second the countdown reads 00:00:00: ready.
    static constexpr std::int64_t kTicksPerSecondShown = 10'000'000;

private:
    void store(std::int64_t utcTicks, StringDictionary alsoSet = {});

    MyPlayerData& record_;
    Prefs& prefs_;
    std::int64_t interval_;
};

// The wheel's countdown, "03:07:45": two-digit hours, minutes and seconds of
// what remains (whole seconds; days are not shown).
std::string countdownText(std::int64_t remainingTicks);

}  // namespace parvanta
