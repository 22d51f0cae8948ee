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
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/string_dictionary.h"

namespace parvanta {

struct DecodedDictionary {
    StringDictionary entries;  // in the file's order
    // The dictionary's own bookkeeping, as stored: the number of changes it
    // has seen and the length of its bucket table (0 for one never filled).
    std::int32_t version = 0;
    std::int32_t hashSize = 0;
    // Null values (the game never writes them) read as "".
    std::size_t nullValues = 0;
};

struct DictionaryDecodeResult {
    std::optional<DecodedDictionary> dictionary;
    std::string error;  // one line, set when dictionary is empty

    bool ok() const { return dictionary.has_value(); }
};

// Safe on any input, including hostile or truncated bytes.
DictionaryDecodeResult decodeDictionary(std::span<const std::uint8_t> bytes);

// Text that is not valid UTF-8 is written with U+FFFD in place of each bad
// sequence, as .NET writes an unpaired surrogate, so that every file written
// here reads back.
std::vector<std::uint8_t> encodeDictionary(const StringDictionary& entries);

// The bucket-table length of a .NET dictionary after `count` additions to a
// new one: 0 for none, then 3, growing to the next table prime at or above
// twice the old length whenever it is full.
std::int32_t dictionaryHashSize(std::size_t count);

}  // namespace parvanta
