// The byte encoding of "localData.save": a .NET Dictionary<string, string>
// in the MS-NRBF record format (what BinaryFormatter writes), so that records
// already on players' devices stay readable and files we write read back in
// the original game.
//
// The writer produces exactly the bytes BinaryFormatter writes for a
// dictionary built by adding the entries in order, with equal texts held as
// one string (as interned literals are), so each text is written once and
// referred back to. The reader accepts every variant BinaryFormatter writes
// for this type and refuses anything else with a one-line reason; it never
// allocates more than the input can justify. Layout: docs/save-format.md.
//
// The two agree on every record: whatever the writer accepts, the reader
// gives back as the same dictionary. The writer therefore refuses what the
// reader would refuse (text that is not UTF-8, a record over the size
// bounds) rather than write a file that reads back as something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/string_dictionary.h"

namespace parvanta {

// Bounds of a record file, far above anything the game writes (a record
// holds about fifteen short entries) and low enough that a hostile or
// damaged file cannot stall the login: the reader refuses a file over them
// and the writer never produces one.
inline constexpr std::size_t kMaxRecordFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxRecordEntries = 10000;

struct DecodedDictionary {
    StringDictionary entries;  // in the file's order
    // The dictionary's own bookkeeping, as stored: the number of changes it
    // has seen and the length of its bucket table (0 for one never filled).
    std::int32_t version = 0;
    std::int32_t hashSize = 0;
    // Null values (the game never writes them) read as "".
    std::size_t nullValues = 0;
    // The comparer's class: GenericEqualityComparer`1[...] (the default),
    // System.OrdinalComparer or System.CultureAwareComparer. Keys are kept as
    // stored whichever it is.
    std::string comparer;
    // Bytes after the end record, which the platform's reader ignores too.
    std::size_t trailingBytes = 0;
};

struct DictionaryDecodeResult {
    std::optional<DecodedDictionary> dictionary;
    std::string error;  // one line, set when dictionary is empty

    bool ok() const { return dictionary.has_value(); }
};

// Safe on any input, including hostile or truncated bytes.
DictionaryDecodeResult decodeDictionary(std::span<const std::uint8_t> bytes);

struct DictionaryEncodeResult {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string error;  // one line, set when bytes is empty

    bool ok() const { return bytes.has_value(); }
};

// Why `entries` cannot be stored as a record ("" when it can): a key or value
// that is not valid UTF-8, or more entries than kMaxRecordEntries. Callers
// check a change with it before they take it in, so that one bad text does
// not make every later save fail.
std::string recordProblem(const StringDictionary& entries);

// Refuses (with the reason) a key or value that is not valid UTF-8 and a
// record over the bounds above: neither would read back as the same record.
DictionaryEncodeResult encodeDictionary(const StringDictionary& entries);

// The bucket-table length of a .NET dictionary after `count` additions to a
// new one: 0 for none, then 3, growing to the next table prime at or above
// twice the old length whenever it is full.
std::int32_t dictionaryHashSize(std::size_t count);

}  // namespace parvanta
