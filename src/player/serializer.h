// The player record's file in the private data folder.
//
// Every save replaces the file atomically (Storage::writeAtomic), reads it
// back, and only when the bytes on disk are the bytes meant does it refresh
// the last good copy "<name>.bak". So the copy always holds a record that was
// verified on disk, and at worst one change behind the main file when a crash
// falls between the two writes.
//
// Load prefers the main file. When it is unreadable or refused (damaged,
// foreign) the reason is logged, its bytes are kept as "<name>.refused" for
// whoever wants to look at them, and the last good copy is used instead if it
// reads. A file that is simply not there is no error. Layout and scheme:
// docs/save-format.md.
#pragma once

#include <optional>
#include <string>

#include "platform/storage.h"
#include "player/string_dictionary.h"

namespace parvanta {

struct LoadedRecord {
    StringDictionary record;
    // True when the main file was missing or unusable and the last good copy
    // was read instead.
    bool recovered = false;
    std::string file;  // the file that was read
};

class Serializer {
public:
    static std::string lastGoodName(const std::string& filename) { return filename + ".bak"; }
    static std::string refusedName(const std::string& filename) { return filename + ".refused"; }

    // False (logged) when the record could not be written and verified; the
    // previous file and the last good copy are then untouched.
    static bool Save(Storage& storage, const std::string& filename, const StringDictionary& value);

    // Nothing when neither the file nor its last good copy is there or readable.
    static std::optional<LoadedRecord> Load(Storage& storage, const std::string& filename);
};

}  // namespace parvanta
