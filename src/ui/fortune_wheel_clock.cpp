#include "ui/fortune_wheel_clock.h"

#include <algorithm>
#include <cstdio>

#include "platform/log.h"
#include "player/static_strings.h"
#include "player/ticks.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

std::int64_t offsetTicks() { return localUtcOffsetSeconds() * kTicksPerSecond; }

std::optional<long long> recorded(const MyPlayerData& record, const std::string& key) {
    const auto& data = record.localData();
    if (!data) return std::nullopt;
    const std::string* text = data->get(key);
    return text ? parseInt64(*text) : std::nullopt;
}

}  // namespace

StringDictionary FreeSpinClock::recordValues(std::int64_t utcTicks) {
    StringDictionary values;
    values.set(MyPlayerData::FortuneWheelLastFreeKey, formatInt(utcTicks + offsetTicks()));
    values.set(UtcRecordKey, formatInt(utcTicks));
    return values;
}

void FreeSpinClock::store(std::int64_t utcTicks, StringDictionary alsoSet) {
    const StringDictionary values = recordValues(utcTicks);
    for (const auto& [key, value] : values) alsoSet.set(key, value);
    record_.updateUserData(alsoSet);
    prefs_.setString(std::string(PreferenceKeys::LastFreeTurnTimeTicks), formatInt(utcTicks + offsetTicks()));
}

std::int64_t FreeSpinClock::lastFreeUtc() {
    const std::int64_t now = nowUtcTicks();
    // No player is logged in (a switch of user waits for its new login):
    // there is nothing to count from and nothing may be written, or the
    // login would find these keys as a record and keep it.
    if (!record_.localData()) return now;
    std::optional<long long> last = recorded(record_, UtcRecordKey);
    if (!last) {
        const std::optional<long long> local = recorded(record_, MyPlayerData::FortuneWheelLastFreeKey);
        if (!local) {
            const auto& data = record_.localData();
            if (const std::string* text = data ? data->get(MyPlayerData::FortuneWheelLastFreeKey) : nullptr)
                logWarning("Fortune wheel: the last free spin \"" + *text + "\" is no time; counting from now");
            store(now);
            return now;
        }
        // An older build's local ticks, taken as written in this zone and
        // kept as a moment from now on.
        last = *local - offsetTicks();
        if (*last <= now) store(*last);
    }
    if (*last > now) {
        logInfo("Fortune wheel: the last free spin lies ahead of the clock; counting from now");
        store(now);
        return now;
    }
    return *last;
}

std::int64_t FreeSpinClock::remainingTicks() {
    const std::int64_t due = lastFreeUtc() + interval_;
    return std::max<std::int64_t>(0, due - nowUtcTicks());
}

void FreeSpinClock::recordFreeSpin(StringDictionary alsoSet) { store(nowUtcTicks(), std::move(alsoSet)); }

void FreeSpinClock::copyToPreference() {
    const std::string local = record_.getLastFortuneTime();
    prefs_.setString(std::string(PreferenceKeys::LastFreeTurnTimeTicks), local);
}

std::string countdownText(std::int64_t remainingTicks) {
    const std::int64_t seconds = std::max<std::int64_t>(0, remainingTicks / kTicksPerSecond);
    const int h = static_cast<int>(seconds / 3600 % 24);
    const int m = static_cast<int>(seconds / 60 % 60);
    const int s = static_cast<int>(seconds % 60);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

}  // namespace parvanta
