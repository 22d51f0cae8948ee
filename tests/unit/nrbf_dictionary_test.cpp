/*
 * Checks the codec that turns a dictionary of strings into a .NET BinaryFormatter stream and back.
 * Fixture files settle which bytes the writer must produce and which other shapes the reader must
 * take. For refusals, most inputs start as the writer's own output or a fixture, have a few bytes
 * changed by the helpers below, and must yield a particular reason. These changes look for exact
 * record bytes and object ids, so they depend on the order in which the writer numbers its
 * objects. Limits, truncation and single-byte damage come last.
 */
#include "player/nrbf_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage.h"

namespace parvanta {
namespace {

// The files BinaryFormatter wrote (tests/fixtures/make_save_fixtures.sh).
Bytes fixture(const std::string& name) {
    const auto content = FolderStorage(std::string(PARVANTA_FIXTURES) + "/save").read(name);
    EXPECT_TRUE(content.has_value()) << "missing fixture " << name;
    // A missing fixture fails the test but still returns empty bytes, so the caller gets a
    // decoding error instead of reading an empty optional.
    return content.value_or(Bytes{});
}

const std::string kDefaultComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// Four of the values are "0" and three are empty, so the files made from this record also cover
// repeated texts.
StringDictionary initialRecord() {
    return {{"TotalEarnings", "0"}, {"Chats", ""},          {"Emoji", ""},
            {"Meme", ""},          {"Coins", "10000"},     {"Diamonds", "500"},
            {"AvatarIndex", "bs0"}, {"GamesPlayed", "0"},   {"TwoPlayerWins", "0"},
            {"FourPlayerWins", "0"}, {"TitleFirstLogin", "1"}, {"FortuneWheelLastFreeTime", "638412345678901234"}};
}

// The two keys go in behind the initial ones, in the order in which the login adds them.
StringDictionary afterLogin() {
    StringDictionary record = initialRecord();
    record.set("PlayerName", "Guest482913");
    record.set("LoggedType", "Guest");
    return record;
}

StringDictionary manyKeys() {
    StringDictionary record;
    for (int i = 0; i < 100; ++i) {
        std::string key = std::to_string(i);
        // Pads to three digits, so 7 gives "key007". The values run through just seven texts,
        // "value0" to "value6", so most of the hundred are repeats.
        record.set("key" + std::string(3 - key.size(), '0') + key, "value" + std::to_string(i % 7));
    }
    return record;
}

// Mixes three-byte letters and four-byte emoji. The Chats text is longer than 127 bytes, so its
// length needs a prefix of more than one byte.
StringDictionary nonAscii() {
    return {{"PlayerName", "खिलाड़ी 🎲"},
            {"Chats", "नमस्ते दोस्तों, आज का खेल बहुत अच्छा था! 😀🎉 " + std::string(100, 'x')},
            {"😀", "emoji key"},
            {"Coins", "-25"}};
}

// The writer's bytes for a record it must accept.
Bytes encoded(const StringDictionary& entries) {
    const DictionaryEncodeResult result = encodeDictionary(entries);
    EXPECT_TRUE(result.ok()) << result.error;
    // If the writer refuses, the failure is already recorded and the caller goes on with empty
    // bytes.
    return result.bytes.value_or(Bytes{});
}

// One char per byte with the size taken from the container, so zero bytes survive and std::string
// can search in binary data.
std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Replaces the first occurrence of `from` (which must be there) with `to`.
Bytes splice(Bytes data, const std::string& from, const std::string& to) {
    std::string all = text(data);
    // Since the first match is taken, a pattern needs enough around it to be unique, such as a
    // record's type byte together with its id.
    const auto at = all.find(from);
    EXPECT_NE(at, std::string::npos) << "pattern not found";
    // When the pattern is absent the data comes back unchanged, and the failed check above keeps
    // that from passing as a tested change.
    if (at != std::string::npos) all.replace(at, from.size(), to);
    return bytes(all);
}

Bytes replaceAll(Bytes data, const std::string& from, const std::string& to) {
    std::string all = text(data);
    // The search resumes behind the inserted text, so a replacement is not searched again. `from`
    // must not be empty, or the loop would not end. Callers replace with text of equal length,
    // because the length prefixes in front of the names are not adjusted.
    for (std::size_t at = 0; (at = all.find(from, at)) != std::string::npos; at += to.size()) all.replace(at, from.size(), to);
    return bytes(all);
}

// Inserts records just before the end record.
Bytes beforeEnd(Bytes data, const std::string& records) {
    // The end record is a single byte, so its place is end() - 1. The data must not be empty and
    // must have nothing behind that record.
    data.insert(data.end() - 1, records.begin(), records.end());
    return data;
}

std::string i32(std::int32_t value) {
    std::string out;
    // Lowest byte first, as the format stores numbers. The cast to unsigned comes before the shift
    // so that negative ids work: -4 becomes fc ff ff ff.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return out;
}
// A string record is the type byte 6, the object id, the length and the text. The length is
// written as one byte, so this holds for texts up to 127 bytes.
std::string stringRecord(std::int32_t id, const std::string& value) {
    return "\x06" + i32(id) + static_cast<char>(value.size()) + value;
}

// Where two byte strings first differ, for a readable failure.
std::string firstDifference(const Bytes& actual, const Bytes& expected) {
    // An empty result means equal. If one input is the beginning of the other, the position
    // reported is the length of the shorter one.
    if (actual == expected) return "";
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return "differs at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + " (written " +
           std::to_string(actual.size()) + ")";
}

TEST(NrbfDictionary, WritesExactlyWhatBinaryFormatterWrote) {
    // Each file is checked both ways, decoded to the entries and encoded again to the same bytes.
    // The rows cover no entries, equal values, texts that appear both as key and as value, and
    // enough keys to make the bucket table grow.
    const struct {
        const char* file;
        StringDictionary entries;
    } cases[] = {
        {"empty.save", {}},
        {"new_player.save", initialRecord()},
        {"after_login.save", afterLogin()},
        {"non_ascii.save", nonAscii()},
        {"shared_values.save", {{"TotalEarnings", "0"}, {"GamesPlayed", "0"}}},
        {"repeated_texts.save", {{"Guest", "Guest"}, {"LoggedType", "Guest"}, {"Coins", "7"}, {"7", "x"}}},
        {"many_keys.save", manyKeys()},
    };
    for (const auto& c : cases) {
        const Bytes file = fixture(c.file);
        const auto decoded = decodeDictionary(file);
        ASSERT_TRUE(decoded.ok()) << c.file << ": " << decoded.error;
        EXPECT_EQ(decoded.dictionary->entries, c.entries) << c.file;
        // .NET raises a dictionary's version with each change, so one that was just filled has a
        // version equal to its number of entries.
        EXPECT_EQ(decoded.dictionary->version, static_cast<std::int32_t>(c.entries.size())) << c.file;
        EXPECT_EQ(decoded.dictionary->hashSize, dictionaryHashSize(c.entries.size())) << c.file;
        // Comparing a description with "" makes a failure name the first differing byte instead of
        // printing two whole files.
        EXPECT_EQ(firstDifference(encoded(c.entries), file), "") << c.file;
    }
}

// Besides the shapes above, what the platform's own reader takes: a
// dictionary made with any of the standard string comparers (their records
// differ; a culture-aware one brings its CompareInfo along), and bytes after
// the end record, where the platform stops reading.
TEST(NrbfDictionary, ReadsOtherShapesBinaryFormatterWrites) {
    const StringDictionary entries{{"Coins", "7"}, {"PlayerName", "Guest482913"}};
    // The later fields have defaults, so a row names just what is unusual about it. Version counts
    // changes and not entries: overwritten.save has two additions and one replacement, hence 3,
    // and cleared.save has version 2 with nothing left in it.
    const struct {
        const char* file;
        StringDictionary entries;
        std::int32_t version, hashSize;
        std::size_t nullValues = 0;
        std::string comparer = kDefaultComparer;
        std::size_t trailingBytes = 0;
    } cases[] = {
        // Equal texts as separate strings, each written out in full.
        {"unshared_values.save", {{"TotalEarnings", "0"}, {"GamesPlayed", "0"}}, 2, 3},
        {"null_value.save", {{"Chats", ""}, {"Coins", "7"}}, 2, 3, 1},
        // Filled once, then emptied: a bucket table and an empty entries array.
        {"cleared.save", {}, 2, 3},
        // Created with a capacity and a value replaced.
        {"overwritten.save", {{"Coins", "3"}, {"Diamonds", "2"}}, 3, 23},
        {"comparer_ordinal.save", entries, 2, 3, 0, "System.OrdinalComparer"},
        {"comparer_ordinal_ignore_case.save", entries, 2, 3, 0, "System.OrdinalComparer"},
        {"comparer_invariant_culture.save", entries, 2, 3, 0, "System.CultureAwareComparer"},
        {"comparer_culture_ignore_case.save", entries, 2, 3, 0, "System.CultureAwareComparer"},
        {"trailing_bytes.save", {{"Coins", "7"}}, 1, 3, 0, kDefaultComparer, 5},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeDictionary(fixture(c.file));
        ASSERT_TRUE(decoded.ok()) << c.file << ": " << decoded.error;
        EXPECT_EQ(decoded.dictionary->entries, c.entries) << c.file;
        EXPECT_EQ(decoded.dictionary->version, c.version) << c.file;
        // The size comes from the file and need not fit the count: two entries need 3 buckets, but
        // overwritten.save, made with a capacity, has 23.
        EXPECT_EQ(decoded.dictionary->hashSize, c.hashSize) << c.file;
        // A null value is read as "" and counted here, so the loss of the difference can be
        // noticed.
        EXPECT_EQ(decoded.dictionary->nullValues, c.nullValues) << c.file;
        EXPECT_EQ(decoded.dictionary->comparer, c.comparer) << c.file;
        EXPECT_EQ(decoded.dictionary->trailingBytes, c.trailingBytes) << c.file;
    }
}

TEST(NrbfDictionary, BucketTableGrowsLikeDotNet) {
    // The table grows when it is full, to the first prime in .NET's list that is at least twice
    // the old size. The fourth entry moves 3 to 7 (twice 3 is 6), the eighth moves 7 to 17, and
    // the 90th moves 89 to 197.
    const std::pair<std::size_t, std::int32_t> cases[] = {
        {0, 0}, {1, 3}, {3, 3}, {4, 7}, {7, 7}, {8, 17}, {14, 17}, {18, 37}, {38, 89}, {90, 197}, {100, 197},
    };
    for (const auto& [count, size] : cases) EXPECT_EQ(dictionaryHashSize(count), size) << count;
}

TEST(NrbfDictionary, RoundTripsAnyText) {
    StringDictionary record = nonAscii();
    // An empty key is an ordinary key, different from a null one, which the reader refuses.
    record.set("", "");
    record.set("long", std::string(20000, 'y'));  // three-byte length prefix
    // The explicit length keeps the zero byte and the b behind it; a plain literal would end at
    // the a.
    record.set("nul", std::string("a\0b", 3));
    // "Coins" is already a key in this record, so the same text now stands on both sides.
    record.set("same as a key", "Coins");
    const auto decoded = decodeDictionary(encoded(record));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.dictionary->entries, record);
}

// BinaryFormatter reads every string as UTF-8 and turns each bad sequence
// into U+FFFD, so text that is not UTF-8 cannot be stored as itself: two
// keys that differ only there would become one key twice, a file nobody
// reads. The writer refuses such a record and says which text it was.
TEST(NrbfDictionary, RefusesToWriteWhatWouldNotReadBackTheSame) {
    // The reason is compared in full. It names the first bad text in record order, hence \xff and
    // not \xfe, and prints bad bytes as escapes so that the message itself stays readable. For a
    // bad value it names the key and leaves the value out.
    const struct {
        const char* what;
        StringDictionary entries;
        const char* reason;
    } cases[] = {
        {"keys apart only in bad bytes", {{"Coins", "777777"}, {"Title\xff", "a"}, {"Title\xfe", "b"}},
         "the key 'Title\\xff' is not valid UTF-8"},
        {"overlong form in a value", {{"PlayerName", "bad \xc0\x80 name"}}, "the value of 'PlayerName' is not valid UTF-8"},
        {"surrogate half", {{"\xed\xa0\x80", "x"}}, "the key '\\xed\\xa0\\x80' is not valid UTF-8"},
        {"cut multi-byte sequence", {{"Chats", "\xe0\xa4"}}, "the value of 'Chats' is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        // Calls the encoder directly, because the encoded() helper treats a refusal as a test
        // failure.
        const DictionaryEncodeResult result = encodeDictionary(c.entries);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error, c.reason) << c.what;
    }
}

TEST(NrbfDictionary, AcceptsReferencesAndOtherRuntimesNames) {
    // In this file the strings have the ids k = 5, v = 6, w = 8 and z = 9; the patterns here and
    // in the next test rely on that.
    const Bytes two = encoded({{"k", "v"}, {"w", "z"}});
    // A value written as a reference to a string that follows at the top level.
    const Bytes forward = beforeEnd(splice(two, stringRecord(9, "z"), "\x09" + i32(9)), stringRecord(9, "z"));
    // A value referring back to a key.
    const Bytes backward = splice(two, stringRecord(9, "z"), "\x09" + i32(5));
    // Type names of an older runtime.
    const Bytes older = replaceAll(two, "Version=4.0.0.0", "Version=2.0.0.0");

    // Type byte 9 marks a reference to an object by id. In the forward case z is defined after the
    // reference to it, so the reader cannot resolve values until it has read the list to its end.
    // In the backward case the value points at id 5, so w reads as "k".
    const std::pair<Bytes, StringDictionary> cases[] = {
        {forward, {{"k", "v"}, {"w", "z"}}},
        {backward, {{"k", "v"}, {"w", "k"}}},
        {older, {{"k", "v"}, {"w", "z"}}},
    };
    for (const auto& [input, expected] : cases) {
        const auto decoded = decodeDictionary(input);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.dictionary->entries, expected);
    }
}

TEST(NrbfDictionary, RefusesDamagedAndForeignFilesWithAReason) {
    // The root object is 1, the comparer 2 and the array of pairs 3. The first pair is -4, and
    // later pairs refer to it for their layout.
    const Bytes two = encoded({{"k", "v"}, {"w", "z"}});
    const Bytes empty = encoded({});
    // With the pair's name in front, the replacement changes the pairs' type and leaves the same
    // [[System.String in the dictionary's and comparer's names alone.
    const std::string pairName = "System.Collections.Generic.KeyValuePair`2";
    // Each row spoils one thing in a file that is otherwise good, or takes a file holding another
    // type, so the reason can be tied to a single cause.
    const struct {
        const char* what;
        // Lengths hold seven bits per byte, lowest first. ff ff ff ff 07 is therefore 2147483647,
        // legal but longer than the file; with 0f at the end it passes 2^31, and a sixth byte is
        // more than a prefix may have. The array rows find the length by its neighbours, the rank
        // 1 before it and the type byte 3 behind it.
        Bytes input;
        // A fragment of the message, since the full text may also carry names or numbers from the
        // input.
        const char* reason;
    } cases[] = {
        {"nothing", {}, "ends inside the header"},
        {"not a stream", splice(two, std::string(1, '\0'), "\x01"), "not a serialized object stream"},
        {"format 2.0", splice(two, i32(-1) + i32(1), i32(-1) + i32(2)), "format version"},
        {"root as a library class", splice(two, std::string("\x04") + i32(1), std::string("\x05") + i32(1)),
         "not a string dictionary"},
        {"root as a string", splice(two, std::string("\x04") + i32(1), std::string("\x06") + i32(1)),
         "not a string dictionary"},
        {"comparer record flipped", splice(two, std::string("\x04") + i32(2), std::string("\x05") + i32(2)),
         "unexpected record type 5"},
        {"array record flipped", splice(two, std::string("\x07") + i32(3), std::string("\x10") + i32(3)),
         "unexpected record type 16"},
        {"first pair without its layout", splice(two, std::string("\x04") + i32(-4), std::string("\x01") + i32(-4)),
         "unknown layout"},
        {"string record flipped", splice(two, stringRecord(5, "k"), "\x08" + i32(5) + "\x01k"), "where a string"},
        {"nested object for a value", splice(two, stringRecord(6, "v"), "\x04" + i32(6) + "\x00"), "where a string"},
        {"end record missing", Bytes(two.begin(), two.end() - 1), "file ends inside the record list"},
        {"unknown comparer", replaceAll(fixture("comparer_ordinal.save"), "System.OrdinalComparer", "System.OrdinalCompareX"),
         "unexpected comparer 'System.OrdinalCompareX'"},
        {"comparer object that belongs to nothing",
         beforeEnd(fixture("comparer_ordinal.save"), "\x04" + i32(50) + "\x0dSystem.Object" + i32(0)),
         "object 50 belongs to nothing"},
        {"string longer than the file", splice(two, stringRecord(5, "k"), "\x06" + i32(5) + "\xff\xff\xff\xff\x07k"),
         "runs past the end"},
        {"length prefix too long", splice(two, stringRecord(5, "k"), "\x06" + i32(5) + "\xff\xff\xff\xff\xff\x01k"),
         "bad length prefix"},
        {"length prefix past 2^31", splice(two, stringRecord(5, "k"), "\x06" + i32(5) + "\xff\xff\xff\xff\x0fk"),
         "out of range"},
        {"invalid UTF-8", splice(two, stringRecord(5, "k"), stringRecord(5, "\xc0\x80")), "invalid UTF-8"},
        {"huge array", splice(two, i32(1) + i32(2) + "\x03", i32(1) + i32(0x7fffffff) + "\x03"), "does not fit"},
        {"negative array", splice(two, i32(1) + i32(2) + "\x03", i32(1) + i32(-1) + "\x03"), "does not fit"},
        {"huge member count", splice(two, i32(4) + "\x07Version", i32(0x7fffffff) + "\x07Version"),
         "unexpected member count"},
        {"unknown member", splice(two, "\x08HashSize", "\x08HashSizz"), "unexpected member"},
        {"hash size as a 64-bit number", splice(two, "\x08\xe6\x01", "\x09\xe6\x01"), "unexpected member 'HashSize'"},
        {"member of an unknown type", splice(two, std::string("\x00\x03\x00\x03", 4), std::string("\x00\x03\x00\x07", 4)),
         "unsupported member type 7"},
        {"no comparer", splice(two, "\x09" + i32(2), std::string("\x0a")), "comparer is missing"},
        {"entries dropped", splice(two, "\x09" + i32(3), std::string("\x0a")), "missing or stray"},
        {"entries with no bucket table", splice(two, i32(2) + "\x09" + i32(2) + i32(3), i32(2) + "\x09" + i32(2) + i32(0)),
         "hash size of 0"},
        {"negative hash size", splice(two, "\x09" + i32(2) + i32(3), "\x09" + i32(2) + i32(-3)), "negative hash size"},
        {"null key", splice(two, stringRecord(8, "w"), "\x0a"), "without a key"},
        {"key refers to the array", splice(two, stringRecord(8, "w"), "\x09" + i32(3)), "not a string"},
        {"key refers to nothing", splice(two, stringRecord(8, "w"), "\x09" + i32(99)), "not a string"},
        {"duplicate key", splice(two, stringRecord(8, "w"), stringRecord(8, "k")), "key 'k' twice"},
        {"duplicate id", splice(two, stringRecord(8, "w"), stringRecord(5, "w")), "used twice"},
        {"pairs of another type", replaceAll(two, pairName + "[[System.String", pairName + "[[System.Object"),
         "array of unexpected type"},
        {"unreferenced string", beforeEnd(empty, stringRecord(7, "x")), "belongs to nothing"},
        {"Dictionary<string, int>", fixture("foreign_int_dictionary.save"), "],[System.Int32, mscorlib"},
        {"Hashtable", fixture("foreign_hashtable.save"), "the file holds 'System.Collections.Hashtable'"},
        {"List<string>", fixture("foreign_list.save"), "the file holds 'System.Collections.Generic.List`1"},
        {"a string", fixture("foreign_string.save"), "not a string dictionary"},
        {"a game class", fixture("foreign_class.save"), "type of library 'make_save_fixtures"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeDictionary(c.input);
        EXPECT_FALSE(decoded.ok()) << c.what;
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << c.what << ": " << decoded.error;
        // Names taken from the file go into the reason, and it must still fit on one line.
        EXPECT_EQ(decoded.error.find('\n'), std::string::npos) << c.what;
    }
}

// A 7-bit length prefix, as the format writes it.
std::string lengthPrefix(std::size_t length) {
    std::string out;
    // The high bit says that another byte follows. 300 gives ac 02, and 1048576 gives 80 80 40.
    for (; length >= 0x80; length >>= 7) out += static_cast<char>((length & 0x7F) | 0x80);
    return out + static_cast<char>(length);
}

// A hostile or damaged file must not stall the login: the reader refuses a
// file or an entry count over the bounds (and the writer never makes one).
TEST(NrbfDictionary, RefusesRecordsOverTheBounds) {
    StringDictionary full;
    for (std::size_t i = 0; i < kMaxRecordEntries; ++i) full.set("k" + std::to_string(i), "v");
    // The bound itself is allowed on both sides: the writer makes a file with 10000 entries and
    // the reader takes it.
    const Bytes atTheBound = encoded(full);
    ASSERT_TRUE(decodeDictionary(atTheBound).ok());

    // One entry more: the array says so and one more pair follows.
    const std::string count = i32(1) + i32(static_cast<std::int32_t>(kMaxRecordEntries));
    // The added pair has type byte 1, which reuses the layout of pair -4. Its own ids lie far
    // outside those the writer gave out, so the count is refused and not a repeated id.
    const Bytes oneMore =
        beforeEnd(splice(atTheBound, count, i32(1) + i32(static_cast<std::int32_t>(kMaxRecordEntries + 1))),
                  "\x01" + i32(-999999) + i32(-4) + stringRecord(999998, "extra") + stringRecord(999997, "v"));
    // The value alone is as long as a whole file may be, so the records around it push the file
    // over the bound.
    const std::size_t longValue = kMaxRecordFileBytes;
    // Patched together by hand, because the writer would refuse to make such a file, as the last
    // check shows.
    const Bytes tooLong = splice(encoded({{"Chats", "x"}}), stringRecord(6, "x"),
                                 "\x06" + i32(6) + lengthPrefix(longValue) + std::string(longValue, 'x'));

    const struct {
        const char* what;
        Bytes input;
        const char* reason;
    } cases[] = {
        {"one entry too many", oneMore, "10001 entries, more than the 10000 a record may hold"},
        {"file too long", tooLong, "larger than the 1048576 bytes a record file may have"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeDictionary(c.input);
        EXPECT_FALSE(decoded.ok()) << c.what;
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << c.what << ": " << decoded.error;
    }

    full.set("one more", "v");
    // Writer and reader use the same wording for this limit, so the message matches the one
    // expected from the reader above.
    EXPECT_EQ(encodeDictionary(full).error, "10001 entries, more than the 10000 a record may hold");
    EXPECT_NE(encodeDictionary({{"Chats", std::string(kMaxRecordFileBytes, 'x')}}).error.find("more than the 1048576"),
              std::string::npos);
}

TEST(NrbfDictionary, RefusesEveryTruncation) {
    // trailing_bytes.save would not fit here: bytes behind the end record are allowed, so a cut
    // among them still leaves a readable file.
    for (const char* file : {"after_login.save", "non_ascii.save", "empty.save", "null_value.save"}) {
        const Bytes whole = fixture(file);
        for (std::size_t length = 0; length < whole.size(); ++length) {
            // The span shows the reader the first bytes of the file without copying them. The
            // lengths run from 0 to one less than the whole.
            const auto decoded = decodeDictionary(std::span<const std::uint8_t>(whole.data(), length));
            ASSERT_FALSE(decoded.ok()) << file << " cut at " << length;
            ASSERT_FALSE(decoded.error.empty()) << file << " cut at " << length;
        }
    }
}

// Every byte replaced by values that matter to the format: whatever the
// reader accepts must be a dictionary it can write back unchanged.
TEST(NrbfDictionary, SurvivesSingleByteDamage) {
    // A small file keeps the number of combinations low, since each byte is tried with all the
    // probes.
    const Bytes original = fixture("shared_values.save");
    // A mix of small numbers that can pass for record types, ids or lengths, and of high ones that
    // change a length prefix or are not valid UTF-8.
    const std::uint8_t probes[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a,
                                   0x0b, 0x0c, 0x0e, 0x11, 0x7f, 0x80, 0xc0, 0xfe, 0xff};
    for (std::size_t at = 0; at < original.size(); ++at) {
        for (std::uint8_t probe : probes) {
            // Starts from the good file again, so there is at most one wrong byte at a time. Where
            // the probe equals the byte already there, the file is simply undamaged and must pass.
            Bytes damaged = original;
            damaged[at] = probe;
            const auto decoded = decodeDictionary(damaged);
            if (!decoded.ok()) {
                // Refusing is a correct outcome as long as a reason comes with it.
                ASSERT_FALSE(decoded.error.empty());
                continue;
            }
            // Some damage still leaves a valid file, for instance another letter in a text, and
            // then the entries differ from the original's. So the comparison is with what was
            // decoded, and it covers the entries but not the version or the hash size, which the
            // writer sets anew.
            const auto again = decodeDictionary(encoded(decoded.dictionary->entries));
            ASSERT_TRUE(again.ok()) << "byte " << at << " = " << int(probe) << ": " << again.error;
            ASSERT_EQ(again.dictionary->entries, decoded.dictionary->entries);
        }
    }
}

}  // namespace
}  // namespace parvanta
