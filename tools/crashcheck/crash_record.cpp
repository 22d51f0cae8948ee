/*
 * Builds, saves and checks records whose step values all follow from one number n. stepChanges
 * makes those values; readRecord takes n from the loaded Coins, builds the same values again and
 * compares them; startRecord resumes from the step found or saves a new record at step 0. Loading
 * goes through Device::current(), so a device must be in scope first.
 */
#include "crash_record.h"

#include "wire/number_text.h"
#include "player/serializer.h"

namespace parvanta::crashcheck {
namespace {

// Coins has to stay first: readRecord takes the step from kStepKeys[0] and its message names
// Coins.
const char* const kStepKeys[] = {"Coins", "TotalEarnings", "GamesPlayed"};

// The length of the chat list changes with every step, so files of
// different sizes replace one another.
std::string chats(long long n) { return std::string(static_cast<std::size_t>(n % 97), 'c'); }

}  // namespace

StringDictionary stepChanges(long long n) {
    StringDictionary changes;
    for (const char* key : kStepKeys) changes.set(key, std::to_string(n));
    changes.set(MyPlayerData::ChatsKey, chats(n));
    return changes;
}

DeviceOptions folderDevice(const std::string& folder) {
    DeviceOptions options;
    options.name = "crashcheck";
    options.seed = 1;
    options.dataFolder = folder;
    return options;
}

ReadBack readRecord() {
    ReadBack result;
    const std::optional<LoadedRecord> loaded = Serializer::Load(Device::current().storage(), MyPlayerData::SaveFileName);
    if (!loaded) {
        result.problem = "no readable record";
        return result;
    }
    result.file = loaded->file;
    const StringDictionary& record = loaded->record;
    for (const auto& [key, value] : MyPlayerData::initialUserData())
        if (!record.contains(key)) {
            result.problem = "the record has no \"" + key + "\"";
            return result;
        }
    const std::optional<long long> step = parseInt64(*record.get(kStepKeys[0]));
    if (!step) {
        result.problem = "Coins holds no number";
        return result;
    }
    // Coins at 5 beside GamesPlayed at 4 is refused here, since step 5 would have saved "5" for
    // both.
    for (const auto& [key, value] : stepChanges(*step))
        if (*record.get(key) != value) {
            result.problem = "\"" + key + "\" is not the value of step " + std::to_string(*step) + ": a mixed record";
            return result;
        }
    result.step = step;
    result.record = record;
    return result;
}

long long startRecord(MyPlayerData& data) {
    const ReadBack read = readRecord();
    if (read.step) {
        *data.localData() = read.record;
        return *read.step;
    }
    // The step's values go over a full set of initial keys, so the new record has both the keys
    // and the values that readRecord checks.
    StringDictionary fresh = MyPlayerData::initialUserData();
    for (const auto& [key, value] : stepChanges(0)) fresh.set(key, value);
    data.updateUserData(fresh);
    return 0;
}

}  // namespace parvanta::crashcheck
