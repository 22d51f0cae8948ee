#include "player/serializer.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/log.h"
#include "player/nrbf_dictionary.h"

namespace parvanta {
namespace {

struct Attempt {
    std::optional<StringDictionary> record;
    bool present = false;
    std::string problem;  // why a present file was not usable
    // The refused file can be moved aside: its trouble is its content (or
    // its size), not that the storage cannot read it.
    bool movable = false;
};

Attempt readRecord(const Storage& storage, const std::string& name) {
    Attempt attempt;
    if (!storage.exists(name)) return attempt;
    attempt.present = true;
    // The bound is checked on the size, before reading: an oversized file
    // costs a stat, not its length in time and memory.
    FileContent content = storage.readAtMost(name, kMaxRecordFileBytes);
    if (content.status == FileContent::Status::TooLarge) {
        attempt.problem = std::to_string(content.size) + " bytes, more than the " +
                          std::to_string(kMaxRecordFileBytes) + " bytes a record file may have";
        attempt.movable = true;
        return attempt;
    }
    if (content.status != FileContent::Status::Read) {
        attempt.problem = "cannot be read";
        return attempt;
    }
    DictionaryDecodeResult decoded = decodeDictionary(content.bytes);
    if (!decoded.ok()) {
        attempt.problem = decoded.error;
        attempt.movable = true;
        return attempt;
    }
    if (decoded.dictionary->trailingBytes > 0)
        logWarning(name + ": " + std::to_string(decoded.dictionary->trailingBytes) +
                   " bytes after the end record are ignored, as the platform's reader does");
    if (decoded.dictionary->comparer.rfind("System.Collections.Generic.GenericEqualityComparer", 0) != 0)
        logWarning(name + ": made with the comparer " + decoded.dictionary->comparer +
                   "; its keys are read as stored and the next save writes the default comparer");
    if (decoded.dictionary->nullValues > 0)
        logWarning(name + ": " + std::to_string(decoded.dictionary->nullValues) + " empty (null) values read as \"\"");
    attempt.record = std::move(decoded.dictionary->entries);
    return attempt;
}

// Written out by hand: strftime would bring the browser client a date
// formatter of some 10 KB of script for this one name.
std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Moves a refused file aside under a dated name of its own: renamed, not
// copied, so the file is kept exactly once whatever its size, and the next
// start no longer finds it under the record's name. The name, or nothing
// when it could not be moved.
std::optional<std::string> keepAside(Storage& storage, const std::string& name) {
    const std::string stamped = Serializer::refusedPrefix(name) + utcStamp();
    constexpr int kTriesPerSecond = 100;
    for (int n = 1; n <= kTriesPerSecond; ++n) {
        const std::string candidate = n == 1 ? stamped : stamped + "-" + std::to_string(n);
        if (storage.exists(candidate)) continue;
        if (storage.rename(name, candidate)) return candidate;
        return std::nullopt;
    }
    return std::nullopt;
}

// Logs why a present file was refused and moves it aside; false when it
// could not be (then nothing may replace the file).
bool refuse(Storage& storage, const std::string& name, const Attempt& attempt) {
    logError("Loading " + name + " refused: " + attempt.problem);
    if (!attempt.movable) {
        logError(name + " cannot be read, so no copy of it could be kept; it is left as it is");
        return false;
    }
    const std::optional<std::string> kept = keepAside(storage, name);
    if (!kept) {
        logError("Could not keep the refused " + name + " aside; it is left as it is");
        return false;
    }
    logWarning("The refused " + name + " is kept as " + *kept);
    return true;
}

}  // namespace

bool Serializer::PutAside(Storage& storage, const std::string& filename, const std::string& suffix) {
    std::vector<std::string> moved;
    for (const std::string& file : {filename, lastGoodName(filename)}) {
        if (!storage.exists(file)) continue;
        if (storage.rename(file, file + suffix)) {
            moved.push_back(file);
            continue;
        }
        for (const std::string& back : moved) storage.rename(back + suffix, back);
        return false;
    }
    return true;
}

bool Serializer::Save(Storage& storage, const std::string& filename, const StringDictionary& value) {
    const DictionaryEncodeResult encoded = encodeDictionary(value);
    if (!encoded.ok()) {
        logError("Saving " + filename + " refused: " + encoded.error + "; the previous file is kept");
        return false;
    }
    const Bytes& bytes = *encoded.bytes;
    if (!storage.writeAtomic(filename, bytes)) {
        logError("Saving " + filename + " failed; the previous file is kept");
        return false;
    }
    // What counts is the record a later start will read, so the check reads
    // the file as the login does.
    const Attempt written = readRecord(storage, filename);
    if (!written.record || *written.record != value) {
        logError("Saving " + filename + " failed: the file does not read back as the record written" +
                 (written.problem.empty() ? std::string() : " (" + written.problem + ")"));
        return false;
    }
    if (!storage.writeAtomic(lastGoodName(filename), bytes)) {
        // The record itself is safe; only the spare copy is a change behind.
        logWarning("Refreshing " + lastGoodName(filename) + " failed; it holds an older record");
    }
    return true;
}

RecordFiles Serializer::Open(Storage& storage, const std::string& filename) {
    RecordFiles files;
    const auto notSafe = [&files](std::string why) {
        if (files.safeToWrite) files.whyNotSafe = std::move(why);
        files.safeToWrite = false;
    };

    Attempt main = readRecord(storage, filename);
    if (main.record) {
        files.loaded = LoadedRecord{std::move(*main.record), false, filename};
        return files;
    }
    if (main.present && !refuse(storage, filename, main)) notSafe(filename + " is unreadable and could not be kept aside");

    const std::string spare = lastGoodName(filename);
    Attempt copy = readRecord(storage, spare);
    if (copy.record) {
        logWarning("Loaded the last good copy " + spare + " because " + filename +
                   (main.present ? " was refused" : " is missing"));
        files.loaded = LoadedRecord{std::move(*copy.record), true, spare};
        return files;
    }
    const bool spareKept = !copy.present || refuse(storage, spare, copy);
    if (!spareKept) notSafe("neither " + filename + " nor " + spare + " reads, and " + spare + " could not be kept aside");
    if (main.present || copy.present)
        logError("No readable copy of " + filename +
                 (files.safeToWrite ? "; the refused files are kept aside and a new record may be written"
                                    : "; the files are left as they are"));
    return files;
}

}  // namespace parvanta
