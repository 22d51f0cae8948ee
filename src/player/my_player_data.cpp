#include "player/my_player_data.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/device.h"
#include "platform/log.h"
#include "player/nrbf_dictionary.h"
#include "wire/number_text.h"
#include "player/player_name.h"
#include "player/progress_notice.h"
#include "player/serializer.h"
#include "player/static_game_variables.h"
#include "player/static_strings.h"
#include "player/ticks.h"

namespace parvanta {
namespace {

const std::string* lookUp(const std::shared_ptr<StringDictionary>& data, const std::string& key) {
    return data ? data->get(key) : nullptr;
}

// A key every complete record holds: its absence is a damaged record, which
// is logged and read as "" so the game carries on.
std::string required(const std::shared_ptr<StringDictionary>& data, const std::string& key) {
    if (const std::string* value = lookUp(data, key)) return *value;
    logError("Player record: \"" + key + "\" is missing" + (data ? "" : " (the record has no dictionary)"));
    return std::string();
}

// A decimal integer of any length (what parseInt takes, but unbounded): its
// sign, or nothing when the text is not one.
std::optional<bool> integerSignIsNegative(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    std::string_view digits = text.substr(first, last - first + 1);
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return negative;
}

// A stored text as a log line shows it: a value may be as long as the file.
std::string shownInLog(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Older builds could store balances past the 32-bit range ("2147483700"):
// such a number is held at the limit, as the writer holds a sum
// (player/bounded_sum.h), rather than read as 0 and then saved over.
int asNumber(const std::string& key, const std::string& text) {
    if (const std::optional<int> number = parseInt(text)) return *number;
    if (const std::optional<bool> negative = integerSignIsNegative(text)) {
        const int limit = *negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
        logWarning("Player record: \"" + key + "\" holds " + shownInLog(text) + ", beyond the 32-bit range; it is held at " +
                   std::to_string(limit));
        return limit;
    }
    logError("Player record: \"" + key + "\" holds \"" + shownInLog(text) + "\", which is not a 32-bit integer");
    return 0;
}

int requiredNumber(const std::shared_ptr<StringDictionary>& data, const std::string& key) {
    const std::string* value = lookUp(data, key);
    if (!value) {
        required(data, key);  // logs
        return 0;
    }
    return asNumber(key, *value);
}

int numberOrZero(const std::shared_ptr<StringDictionary>& data, const std::string& key) {
    const std::string* value = lookUp(data, key);
    return value ? asNumber(key, *value) : 0;
}

// The name as the service takes it (player/player_name.h); a cut is logged.
std::string boundedName(const std::string& name) {
    std::string bounded = boundedPlayerName(name);
    if (bounded.size() != name.size())
        logWarning("Player record: a name longer than " + std::to_string(kMaxPlayerNameBytes) + " bytes is cut to \"" +
                   bounded + "\"");
    return bounded;
}

}  // namespace

MyPlayerData::MyPlayerData() : localData_(std::make_shared<StringDictionary>()) {}

MyPlayerData::MyPlayerData(std::shared_ptr<StringDictionary> data) : localData_(std::move(data)) {}

StringDictionary MyPlayerData::initialUserData() {
    StringDictionary data;
    data.set(TotalEarningsKey, "0");
    data.set(ChatsKey, "");
    data.set(EmojiKey, "");
    data.set(MemeKey, "");
    data.set(CoinsKey, formatInt(StaticStrings::initCoinsCountGuest));
    data.set(DiamondsKey, formatInt(StaticStrings::initDiamondsCountGuest));
    data.set(AvatarIndexKey, "bs0");
    data.set(GamesPlayedKey, "0");
    data.set(TwoPlayerWinsKey, "0");
    data.set(FourPlayerWinsKey, "0");
    data.set(TitleFirstLoginKey, "1");
    data.set(FortuneWheelLastFreeKey, formatInt(nowTicks()));
    return data;
}

int MyPlayerData::getCoins() const { return numberOrZero(localData_, CoinsKey); }
int MyPlayerData::getDiamonds() const { return numberOrZero(localData_, DiamondsKey); }
int MyPlayerData::getTotalEarnings() const { return requiredNumber(localData_, TotalEarningsKey); }
int MyPlayerData::getTwoPlayerWins() const { return requiredNumber(localData_, TwoPlayerWinsKey); }
int MyPlayerData::getFourPlayerWins() const { return requiredNumber(localData_, FourPlayerWinsKey); }

int MyPlayerData::getPlayedGamesCount() const {
    if (!localData_) return -1;
    return requiredNumber(localData_, GamesPlayedKey);
}

std::string MyPlayerData::getPlayerName() const {
    const std::string* value = lookUp(localData_, PlayerName);
    if (!value) return "Error";
    return boundedName(*value);
}

std::string MyPlayerData::getAvatarIndex() const { return required(localData_, AvatarIndexKey); }
std::string MyPlayerData::getChats() const { return required(localData_, ChatsKey); }

std::string MyPlayerData::getEmoji() const {
    const std::string* value = lookUp(localData_, EmojiKey);
    return value ? *value : "error";
}

std::string MyPlayerData::getMeme() const {
    const std::string* value = lookUp(localData_, MemeKey);
    return value ? *value : "error";
}

std::string MyPlayerData::getLastFortuneTime() {
    if (const std::string* value = lookUp(localData_, FortuneWheelLastFreeKey)) return *value;
    const std::string now = formatInt(nowTicks());
    // Stored so that the wheel counts from this moment from now on.
    updateUserData(StringDictionary{{FortuneWheelLastFreeKey, now}});
    return now;
}

Picture MyPlayerData::getAvatarSprite(const std::string& indexKey) const {
    const StaticGameVariablesController* pictures = StaticGameVariablesController::find();
    if (!pictures) {
        logWarning("Avatar \"" + indexKey + "\": no picture tables yet");
        return Picture();
    }
    const auto pick = [&](const std::vector<Picture>& table, std::string_view number) -> Picture {
        const std::optional<int> index = parseInt(number);
        if (index && *index >= 0 && static_cast<std::size_t>(*index) < table.size()) return table[*index];
        logWarning("Avatar index \"" + indexKey + "\" selects no picture; the first basic avatar is shown");
        return pictures->basicAvatars.empty() ? Picture() : pictures->basicAvatars.front();
    };
    if (indexKey.find("bs") != std::string::npos) return pick(pictures->basicAvatars, std::string_view(indexKey).substr(2));
    // The social-login picture exists only for the local player (see the
    // constructor); everyone else with "fb" shows the first basic avatar.
    if (indexKey.find("fb") != std::string::npos) return pick(pictures->basicAvatars, "0");
    return pick(pictures->proAvatars, indexKey);
}

bool MyPlayerData::mergeUserData(const StringDictionary& data) {
    if (!localData_) {
        logError("Player record without a dictionary: the update is dropped");
        return false;
    }
    // Text the file cannot hold would make this and every later save fail:
    // such a change is refused whole, before it reaches the record.
    if (const std::string problem = recordProblem(data); !problem.empty()) {
        logError("Player record: a change was refused because " + problem + "; the record is unchanged");
        return false;
    }
    for (const auto& [key, value] : data) {
        if (key != PlayerName) {
            localData_->set(key, value);
            continue;
        }
        localData_->set(key, boundedName(value));
    }
    return true;
}

bool MyPlayerData::updateUserData(const StringDictionary* data) {
    if (!data) return true;
    if (!mergeUserData(*data)) return false;
    if (!inMemoryOnly_.empty()) {
        logWarning("Player record: the change is kept in memory only (" + inMemoryOnly_ + ")");
        noticeProgressNotSaved(inMemoryOnly_);
        return false;
    }
    Storage& storage = Device::current().storage();
    if (Serializer::Save(storage, SaveFileName, *localData_)) return true;
    logError("The player record is kept in memory and written again with the next change");
    const std::string why = storage.whyNotWritable();
    noticeProgressNotSaved(why.empty() ? "the record could not be written to the data folder" : why);
    return false;
}

}  // namespace parvanta
