// The player record's file in the private data folder.
//
// Every save replaces the file atomically (Storage::writeAtomic), reads it
// back as a record, and only when it reads back as the record meant does it
// refresh the last good copy "<name>.bak". So the copy always holds a record
// that was verified on disk, and at worst one change behind the main file
// when a crash falls between the two writes.
//
// Loading prefers the main file. A file that is there but unreadable or
// refused (damaged, foreign, an I/O error) is never lost: its reason is
// logged, its bytes are kept aside under a name that says when it was
// refused ("<name>.refused-20261224T071500Z", every refusal its own copy),
// and the last good copy is used instead if it reads. When nothing reads,
// or an unreadable file could not be kept aside, the files are not safe to
// write: the caller plays on with the record in memory and leaves them as
// they are. A file that is simply not there is no error. Layout and scheme:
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

// What loading found: the record, if one read, and whether a save may now
// replace the files without destroying one that could not be read.
struct RecordFiles {
    std::optional<LoadedRecord> loaded;
    bool safeToWrite = true;
    std::string whyNotSafe;  // one line, set when safeToWrite is false
};

class Serializer {
public:
    static std::string lastGoodName(const std::string& filename) { return filename + ".bak"; }
    // The name a refused file is kept under: "<name>.refused-" and the UTC
    // time as YYYYMMDDTHHMMSSZ (later refusals in the same second add "-2",
    // "-3", ...).
    static std::string refusedPrefix(const std::string& filename) { return filename + ".refused-"; }

    // False (logged) when the record could not be written and verified; the
    // previous file and the last good copy are then untouched.
    static bool Save(Storage& storage, const std::string& filename, const StringDictionary& value);

    // Reads the file or its last good copy, keeping aside every file that is
    // there but refused (see above).
    static RecordFiles Open(Storage& storage, const std::string& filename);
    // Open's record: nothing when neither file is there or readable.
    static std::optional<LoadedRecord> Load(Storage& storage, const std::string& filename) {
        return Open(storage, filename).loaded;
    }
};

}  // namespace parvanta
