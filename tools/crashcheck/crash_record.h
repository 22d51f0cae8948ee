// The record the crash checks save over and over: the game's own player
// record (a new one, then changes through MyPlayerData, written by the
// Serializer into the device's data folder), where step n sets several keys
// to values derived from n. A record read back is complete when every key a
// new record holds is there, and consistent when all the step's keys tell
// the same n: a torn or mixed file cannot pass both.
#pragma once

#include <optional>
#include <string>

#include "platform/device.h"
#include "player/my_player_data.h"
#include "player/string_dictionary.h"

namespace parvanta::crashcheck {

// The changes of step n; a new record starts at step 0.
StringDictionary stepChanges(long long n);

// A device on `folder`: its storage is a FolderStorage there, its log
// bounded and silent.
DeviceOptions folderDevice(const std::string& folder);

struct ReadBack {
    std::optional<long long> step;  // set when the record is complete and consistent
    std::string problem;           // why not, otherwise
    std::string file;              // the file that was read
    StringDictionary record;
};

// Loads the record as the game does at login (Serializer::Load) on the
// current device and checks it.
ReadBack readRecord();

// Loads the record at start, as the game does, into `data`: the step it
// holds, or 0 after starting a new record when there is none.
long long startRecord(MyPlayerData& data);

}  // namespace parvanta::crashcheck
