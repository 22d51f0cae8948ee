#include "player/serializer.h"

#include "platform/log.h"
#include "player/nrbf_dictionary.h"

namespace parvanta {
namespace {

struct Attempt {
    std::optional<StringDictionary> record;
    bool present = false;
    std::string problem;  // why a present file was not usable
};

Attempt readRecord(const Storage& storage, const std::string& name) {
    Attempt attempt;
    if (!storage.exists(name)) return attempt;
    attempt.present = true;
    const std::optional<Bytes> bytes = storage.read(name);
    if (!bytes) {
        attempt.problem = "cannot be read";
        return attempt;
    }
    DictionaryDecodeResult decoded = decodeDictionary(*bytes);
    if (!decoded.ok()) {
        attempt.problem = decoded.error;
        return attempt;
    }
    if (decoded.dictionary->nullValues > 0)
        logWarning(name + ": " + std::to_string(decoded.dictionary->nullValues) + " empty (null) values read as \"\"");
    attempt.record = std::move(decoded.dictionary->entries);
    return attempt;
}

}  // namespace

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

std::optional<LoadedRecord> Serializer::Load(Storage& storage, const std::string& filename) {
    Attempt main = readRecord(storage, filename);
    if (main.record) return LoadedRecord{std::move(*main.record), false, filename};

    if (main.present) {
        logError("Loading " + filename + " refused: " + main.problem);
        if (const std::optional<Bytes> refused = storage.read(filename))
            if (!storage.writeAtomic(refusedName(filename), *refused))
                logWarning("Could not keep the refused file as " + refusedName(filename));
    }

    const std::string spare = lastGoodName(filename);
    Attempt copy = readRecord(storage, spare);
    if (copy.record) {
        logWarning("Loaded the last good copy " + spare + " because " + filename +
                   (main.present ? " was refused" : " is missing"));
        return LoadedRecord{std::move(*copy.record), true, spare};
    }
    if (copy.present) logError("Loading " + spare + " refused: " + copy.problem);
    if (main.present || copy.present) logError("No readable copy of " + filename + "; starting without it");
    return std::nullopt;
}

}  // namespace parvanta
