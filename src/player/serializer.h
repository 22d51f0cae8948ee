// The player record's file in the private data folder.
//
// Every save replaces the file atomically (Storage::writeAtomic), reads it
// back as a record, and only when it reads back as the record meant does it
// refresh the last good copy "<name>.bak". So the copy always holds a record
// that was verified on disk, and at worst one change behind the main file
// when a crash falls between the two writes.
//
// Loading prefers the main file. A file that is there but refused (damaged,
// foreign, over the size bound) is never lost: its reason is logged, and it
// is renamed aside to a name that says when it was refused
// ("<name>.refused-20261224T071500Z"), so it is kept exactly once and never
// read again; the last good copy is used instead if it reads. A file the
// storage cannot read at all (an I/O error, permissions) cannot be judged and
// stays where it is. The files are not safe to write while a refused file
// could not be moved aside: the caller then plays on with the record in
// memory and leaves them as they are. A file that is simply not there is no
// error. Layout and scheme: docs/save-format.md.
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
    // The name a refused file is moved to: "<name>.refused-" and the UTC
    // time as YYYYMMDDTHHMMSSZ (later refusals in the same second add "-2",
    // "-3", ...).
    static std::string refusedPrefix(const std::string& filename) { return filename + ".refused-"; }

    // False (logged) when the record could not be written and verified; the
    // previous file and the last good copy are then untouched.
    static bool Save(Storage& storage, const std::string& filename, const StringDictionary& value);

    // Reads the file or its last good copy, moving aside every file that is
    // there but refused (see above).
    static RecordFiles Open(Storage& storage, const std::string& filename);
    // Open's record: nothing when neither file is there or readable.
    static std::optional<LoadedRecord> Load(Storage& storage, const std::string& filename) {
        return Open(storage, filename).loaded;
    }

    // Renames the record and its last good copy to "<name><suffix>" (each
    // replacing a file of that name), so that the next Open finds neither.
    // All or nothing: false, with both files as they were, when one of them
    // could not be moved.
    static bool PutAside(Storage& storage, const std::string& filename, const std::string& suffix);
};

}  // namespace parvanta
