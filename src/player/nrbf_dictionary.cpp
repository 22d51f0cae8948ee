// The save-file writer (encodeDictionary) and the bucket-table rule it
// shares with .NET; the reader is nrbf_dictionary_reader.cpp.
#include "player/nrbf_dictionary.h"

#include <unordered_map>

#include "player/nrbf_dictionary_format.h"

namespace parvanta {
namespace {

using namespace nrbf;

// Appends the format's primitive values to one growing buffer; encodeDictionary moves that buffer
// into its result once the whole record is built and measured.
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t value) { bytes.push_back(value); }
    void i32(std::int32_t value) {
        // Shifting the unsigned form gives the two's-complement bytes, lowest first, on any host:
        // -1 becomes FF FF FF FF, and the negative pair ids rely on this.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // The length goes first in 7-bit groups, lowest first, with the high bit set on every byte but
    // the last. A 300-byte text starts AC 02; an empty one is the single byte 00. The length
    // counts bytes, not characters.
    void text(std::string_view utf8) {
        std::uint32_t length = static_cast<std::uint32_t>(utf8.size());
        while (length >= 0x80) {
            u8(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        u8(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    }
};

bool isPrime(std::int64_t candidate) {
    if (candidate % 2 == 0) return candidate == 2;
    // 64-bit arithmetic keeps divisor * divisor from overflowing for candidates near the 32-bit
    // limit.
    for (std::int64_t divisor = 3; divisor * divisor <= candidate; divisor += 2)
        if (candidate % divisor == 0) return false;
    return true;
}

// .NET's table of bucket sizes, and its rule past the end of the table.
std::int64_t nextHashPrime(std::int64_t atLeast) {
    static constexpr std::int32_t kPrimes[] = {
        3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631, 761, 919, 1103,
        1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519, 21023, 25229,
        30293, 36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437, 187751, 225307, 270371, 324449,
        389357, 467237, 560689, 672827, 807403, 968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249,
        3471899, 4166287, 4999559, 5999471, 7199369};
    for (std::int32_t prime : kPrimes)
        if (prime >= atLeast) return prime;
    // Setting the low bit starts the search at an odd number, so stepping by 2 skips only even
    // candidates.
    for (std::int64_t candidate = atLeast | 1; candidate < 0x7FFFFFFF; candidate += 2)
        if (isPrime(candidate) && (candidate - 1) % 101 != 0) return candidate;
    return atLeast;
}

}  // namespace

// Replays the growth one resize at a time, since the length depends on the steps taken and not on
// the count alone. A full table grows only when one more entry arrives: 3 entries keep 3, 4 give 7
// (the first prime from 6 up), 8 give 17 (from 14 up).
std::int32_t dictionaryHashSize(std::size_t count) {
    constexpr std::int64_t kMaxPrimeArrayLength = 0x7FEFFFFD;
    if (count == 0) return 0;
    std::int64_t size = 3;
    // The second condition ends the loop once the size reaches the cap, which no further doubling
    // could raise.
    while (static_cast<std::int64_t>(count) > size && size < kMaxPrimeArrayLength)
        size = 2 * size > kMaxPrimeArrayLength ? kMaxPrimeArrayLength : nextHashPrime(2 * size);
    return static_cast<std::int32_t>(size);
}

// Checks the count first, so an oversized dictionary is refused without walking its texts, then
// reports the first bad text in entry order. The size in bytes is not judged here: it depends on
// repeated texts and is known only after encoding.
std::string recordProblem(const StringDictionary& entries) {
    if (entries.size() > kMaxRecordEntries)
        return std::to_string(entries.size()) + " entries, more than the " + std::to_string(kMaxRecordEntries) +
               " a record may hold";
    for (const auto& [key, value] : entries) {
        if (firstInvalidUtf8(key) != std::string::npos) return "the key " + quoted(key) + " is not valid UTF-8";
        if (firstInvalidUtf8(value) != std::string::npos)
            return "the value of " + quoted(key) + " is not valid UTF-8";
    }
    return std::string();
}

// Writes the dictionary object, then the comparer and the pair array it refers to by id, then the
// end record. On a refusal `bytes` stays empty, which is what ok() tests.
DictionaryEncodeResult encodeDictionary(const StringDictionary& entries) {
    DictionaryEncodeResult result;
    result.error = recordProblem(entries);
    if (!result.error.empty()) return result;
    constexpr std::int32_t kRootId = 1, kComparerId = 2, kArrayId = 3;
    const std::string comparerName = genericName(kComparerBase, 1);
    const std::string pairName = genericName(kPairBase, 2);
    const bool filled = !entries.empty();

    Writer out;
    out.u8(kHeader);
    out.i32(kRootId);
    out.i32(-1);  // no headers
    out.i32(1);
    out.i32(0);

    // A dictionary never filled has no bucket table and stores no entries member.
    out.u8(kSystemClassWithMembersAndTypes);
    out.i32(kRootId);
    out.text(genericName(kDictionaryBase, 2));
    // This count, the names, the type codes, the type details and the values below must all drop
    // the fourth member together, or a reader would lose its place in the stream.
    out.i32(filled ? 4 : 3);
    for (const char* name : {"Version", "Comparer", "HashSize", "KeyValuePairs"})
        if (filled || std::string_view(name) != "KeyValuePairs") out.text(name);
    // One type code per member comes first, in name order; the details follow in the same order, a
    // primitive code for each integer and a class name for each object.
    out.u8(kPrimitive);
    out.u8(kSystemClass);
    out.u8(kPrimitive);
    if (filled) out.u8(kSystemClass);
    out.u8(kPrimitiveInt32);
    out.text(comparerName);
    out.u8(kPrimitiveInt32);
    if (filled) out.text(pairName + "[]");
    out.i32(static_cast<std::int32_t>(entries.size()));  // one change per addition
    out.u8(kMemberReference);
    out.i32(kComparerId);
    out.i32(dictionaryHashSize(entries.size()));
    if (filled) {
        out.u8(kMemberReference);
        out.i32(kArrayId);
    }

    out.u8(kSystemClassWithMembersAndTypes);
    out.i32(kComparerId);
    out.text(comparerName);
    out.i32(0);

    if (filled) {
        out.u8(kBinaryArray);
        out.i32(kArrayId);
        out.u8(kArraySingle);
        out.i32(1);
        out.i32(static_cast<std::int32_t>(entries.size()));
        out.u8(kSystemClass);
        out.text(pairName);

        // The formatter's id counter: every object it looks up takes the next
        // number, even one it has seen (which keeps its old id), except a
        // repeat of the object looked up just before. Pairs are values and
        // get the negated number.
        std::int32_t nextId = kArrayId + 1;
        // Pair ids are negative, so 0 can stand for "no pair written yet".
        std::int32_t pairLayoutId = 0;
        std::unordered_map<std::string, std::int32_t> written;
        const std::string* previous = nullptr;  // entries outlive the loop
        // With entries (A, 0) and (B, 0), the first pair takes -4, A 5 and 0 6; the second pair
        // takes -7, B 8, and its 0 refers back to 6 yet still uses up 9, so a third pair would be
        // -10.
        const auto writeString = [&](const std::string& text) {
            // `previous` carries over from one pair to the next, so a key equal to the value
            // before it also counts as a repeat.
            const bool repeat = previous && text == *previous;
            const auto found = written.find(text);
            if (found != written.end()) {
                if (!repeat) ++nextId;
                out.u8(kMemberReference);
                out.i32(found->second);
            } else {
                out.u8(kBinaryObjectString);
                out.i32(nextId);
                out.text(text);
                written.emplace(text, nextId++);
            }
            previous = &text;
        };
        for (const auto& [key, value] : entries) {
            const std::int32_t pairId = -nextId++;
            // Only the first pair spells out the class name and members; later pairs name its id
            // instead.
            if (pairLayoutId == 0) {
                pairLayoutId = pairId;
                out.u8(kSystemClassWithMembersAndTypes);
                out.i32(pairId);
                out.text(pairName);
                out.i32(2);
                out.text("key");
                out.text("value");
                out.u8(kString);
                out.u8(kString);
            } else {
                out.u8(kClassWithId);
                out.i32(pairId);
                out.i32(pairLayoutId);
            }
            writeString(key);
            writeString(value);
        }
    }

    out.u8(kMessageEnd);
    if (out.bytes.size() > kMaxRecordFileBytes) {
        result.error = "the record takes " + std::to_string(out.bytes.size()) + " bytes, more than the " +
                       std::to_string(kMaxRecordFileBytes) + " bytes a record file may have";
        return result;
    }
    result.bytes = std::move(out.bytes);
    return result;
}

}  // namespace parvanta
