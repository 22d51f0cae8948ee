/*
 * Saves a small string record through Serializer, spoils the stored files in various ways and
 * loads them again, to pin down when the ".bak" copy takes over and what becomes of a refused
 * file. The tests judge by three things together: the record that comes back, the bytes left in
 * storage and the lines in the device's log. Most of them work on storage in memory, some through
 * two wrappers that add faults to it, and the last two on a real temporary folder. The log grows
 * through a test until it is cleared, so checks on it cover everything since the last clearing.
 */
#include "player/serializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device.h"
#include "player/nrbf_dictionary.h"

namespace parvanta {
namespace {

const std::string kFile = "localData.save";
// Tests damage and compare the copy directly under this name, so it has to equal what Serializer
// derives from the main name: the same name with ".bak" added.
const std::string kCopy = "localData.save.bak";

// Saves that are meant to fail use other coins, such as 1 or 777777, so a record that slipped
// through shows up when compared with this one.
const StringDictionary kRecord{{"Coins", "10000"}, {"PlayerName", "Guest123456"}};

// A disk that silently stores something other than what it was given.
class CorruptingStorage final : public Storage {
public:
    std::string folder() const override { return ""; }
    bool exists(const std::string& name) const override { return inner.exists(name); }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override {
        return inner.readAtMost(name, maxBytes);
    }
    bool writeAtomic(const std::string& name, const Bytes& content) override {
        // The caller's bytes stay as they are and only the stored ones change. The write still
        // reports success, so the damage can be noticed only by reading the file back.
        Bytes stored = content;
        // Flips a single bit of the middle byte, for instance the byte at index 5 of 10. The
        // length does not change, so comparing sizes would miss it. Empty content has no byte to
        // flip and is stored as given.
        if (corrupt && !stored.empty()) stored[stored.size() / 2] ^= 0x40;
        return inner.writeAtomic(name, stored);
    }
    bool rename(const std::string& from, const std::string& to) override { return inner.rename(from, to); }
    bool remove(const std::string& name) override { return inner.remove(name); }

    MemoryStorage inner;
    // Starts off so that a test can first store a sound record. It affects later writes only; what
    // is already stored stays whole.
    bool corrupt = false;
};

class SerializerTest : public ::testing::Test {
protected:
    Device device;
    // Must be declared after the device: members are built in order of declaration and the scope
    // takes a reference to it. It is also destroyed first, while the device still exists.
    Device::Scope scope{device};
    MemoryStorage storage;

    // Writes past Serializer, so nothing checks the content and the copy is left alone. A failed
    // ASSERT ends this helper only, not the test that called it.
    void put(const std::string& name, const Bytes& content) { ASSERT_TRUE(storage.writeAtomic(name, content)); }
    bool logged(const std::string& fragment) { return device.log().contains(fragment); }
    // The names refused files were kept under, as the log gives them, oldest first.
    std::vector<std::string> keptNames() {
        std::vector<std::string> names;
        // regex_match wants the whole line to fit, so the kept name must end the line and contain
        // no white space. The name is the first capture group.
        const std::regex kept(".* is kept as (\\S+)$");
        for (const std::string& line : device.log().lines()) {
            std::smatch match;
            if (std::regex_match(line, match, kept)) names.push_back(match[1]);
        }
        return names;
    }
};

// A disk on which some files are there but cannot be read (permissions, an
// I/O error).
class UnreadableStorage final : public Storage {
public:
    std::string folder() const override { return ""; }
    bool exists(const std::string& name) const override { return inner.exists(name); }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override {
        // exists() still answers yes for such a name, so the caller can tell a file that failed to
        // read from one that is missing. The bytes remain in inner, where a test can check that
        // nobody touched them.
        if (unreadable.count(name)) return FileContent{FileContent::Status::Failed, {}, 0};
        return inner.readAtMost(name, maxBytes);
    }
    bool writeAtomic(const std::string& name, const Bytes& content) override { return inner.writeAtomic(name, content); }
    bool rename(const std::string& from, const std::string& to) override {
        // Refuses before inner is asked, so a failed move changes nothing. A name in stuck blocks
        // moves away from that name only, while renameFails blocks every move; writes go on
        // working under both.
        return !renameFails && !stuck.count(from) && inner.rename(from, to);
    }
    bool remove(const std::string& name) override { return inner.remove(name); }

    MemoryStorage inner;
    std::set<std::string> unreadable;
    bool renameFails = false;  // a folder this instance may not change
    std::set<std::string> stuck;  // files that cannot be moved
};

TEST_F(SerializerTest, SavesAndLoadsWithAVerifiedSpareCopy) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    EXPECT_EQ(storage.read(kFile), encodeDictionary(kRecord).bytes);
    // The copy equals the main file byte for byte, so either can be loaded as a full record.
    EXPECT_EQ(storage.read(kCopy), storage.read(kFile));

    const auto loaded = Serializer::Load(storage, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record, kRecord);
    EXPECT_FALSE(loaded->recovered);
    EXPECT_EQ(loaded->file, kFile);
}

// Switch user puts the record aside: both files go, or, when one cannot,
// neither, so the login never finds half of the old player.
TEST_F(SerializerTest, PutAsideMovesTheRecordAndItsCopyOrNeither) {
    UnreadableStorage disk;
    ASSERT_TRUE(Serializer::Save(disk, kFile, kRecord));
    const auto bytes = disk.read(kFile);

    // Only the copy is stuck, so the main file could be moved on its own. Afterwards it must be
    // under its own name with its old bytes, and nothing may be left under the ".previous" name.
    disk.stuck = {kCopy};
    EXPECT_FALSE(Serializer::PutAside(disk, kFile, ".previous"));
    EXPECT_EQ(disk.read(kFile), bytes);
    EXPECT_EQ(disk.read(kCopy), bytes);
    EXPECT_FALSE(disk.exists(kFile + ".previous"));

    disk.stuck.clear();
    EXPECT_TRUE(Serializer::PutAside(disk, kFile, ".previous"));
    // Had the copy stayed behind, this load would have recovered the old record from it.
    EXPECT_FALSE(Serializer::Load(disk, kFile).has_value());
    EXPECT_EQ(disk.read(kFile + ".previous"), bytes);
    // The suffix follows the copy's whole name, giving localData.save.bak.previous.
    EXPECT_EQ(disk.read(kCopy + ".previous"), bytes);
}

// With neither file there, the result is empty and not one line is logged, so a first start does
// not look like a failure.
TEST_F(SerializerTest, NoFileIsNoError) {
    EXPECT_FALSE(Serializer::Load(storage, kFile).has_value());
    EXPECT_TRUE(device.log().lines().empty());
}

TEST_F(SerializerTest, DamagedFileFallsBackToTheLastGoodCopy) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    const Bytes good = *storage.read(kFile);
    // The torn case takes the first 700 bytes of the good file, so the encoded record has to be
    // longer than that for the range to be valid. Each case fails at another point of reading,
    // which the expected reason tells apart.
    const struct {
        const char* what;
        Bytes content;
        const char* reason;
    } cases[] = {
        {"torn", Bytes(good.begin(), good.begin() + 700), "file ends inside"},
        {"empty", Bytes{}, "file ends inside the header"},
        {"foreign", Bytes{'{', '"', 'C', 'o', 'i', 'n', 's', '"', '}'}, "not a serialized object stream"},
    };
    for (const auto& c : cases) {
        // Without clearing, lines of an earlier case could satisfy the checks below, and the
        // number of kept files would grow beyond one.
        device.log().clear();
        put(kFile, c.content);
        const auto loaded = Serializer::Load(storage, kFile);
        ASSERT_TRUE(loaded.has_value()) << c.what;
        EXPECT_EQ(loaded->record, kRecord) << c.what;
        EXPECT_TRUE(loaded->recovered) << c.what;
        EXPECT_EQ(loaded->file, kCopy) << c.what;
        EXPECT_TRUE(logged(std::string("Loading localData.save refused: ") + c.reason)) << c.what;
        EXPECT_TRUE(logged("Loaded the last good copy localData.save.bak")) << c.what;
        // The refused bytes are kept for a later look, not lost.
        const std::vector<std::string> kept = keptNames();
        ASSERT_EQ(kept.size(), 1u) << c.what;
        EXPECT_EQ(storage.read(kept[0]), c.content) << c.what;
    }

    // A missing main file with a copy left is recovered the same way.
    storage.remove(kFile);
    const auto loaded = Serializer::Load(storage, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->recovered);
    EXPECT_TRUE(logged("because localData.save is missing"));
}

// A refused file is moved aside, not copied: it is kept exactly once under
// the UTC time of its refusal, and the next load (the login reads twice, and
// every later start) no longer finds it under the record's name.
TEST_F(SerializerTest, ARefusedFileIsMovedAsideOnceUnderTheTimeOfItsRefusal) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    const Bytes first{'o', 'n', 'e'}, second{'t', 'w', 'o'};
    put(kFile, first);
    // Called for its side effect: the content is refused and moved away. The record it recovers
    // from the copy is checked on the next load instead.
    Serializer::Load(storage, kFile);
    EXPECT_FALSE(storage.exists(kFile)) << "the refused file is still under the record's name";
    // There is no main file now, so this load takes the copy and refuses nothing. Three loads with
    // two bad files must therefore give two kept names.
    const auto again = Serializer::Load(storage, kFile);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->record, kRecord);
    put(kFile, second);
    Serializer::Load(storage, kFile);

    const std::vector<std::string> kept = keptNames();
    ASSERT_EQ(kept.size(), 2u) << "a refused file was kept more than once";
    // Both refusals can fall within the same second, when the time alone would give equal names.
    // The optional number at the end of the pattern below allows for the name that had to be made
    // different.
    EXPECT_NE(kept[0], kept[1]);
    const std::regex stamped("localData\\.save\\.refused-20[0-9]{6}T[0-9]{6}Z(-[0-9]+)?");
    for (const std::string& name : kept) EXPECT_TRUE(std::regex_match(name, stamped)) << name;
    EXPECT_EQ(storage.read(kept[0]), first);
    EXPECT_EQ(storage.read(kept[1]), second);
}

// Whether a save may replace the files: never while a present record could
// be destroyed by it. A refused file moved aside is kept, so its name may
// then hold a new record; one that could not be moved (or not even read,
// so not judged) may not be written over.
TEST_F(SerializerTest, FilesThatDoNotReadAreNotSafeToWrite) {
    const Bytes good = *encodeDictionary(kRecord).bytes;
    const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'};
    // One byte over the limit, the smallest size that is too large.
    const Bytes oversized(kMaxRecordFileBytes + 1, 0);
    // Whether a record loads and whether the files may be written are separate answers. With an
    // unreadable main file and a good copy, the record loads from the copy, yet a save is still
    // refused because it would replace a file nobody could judge.
    const struct {
        const char* what;
        std::optional<Bytes> main, copy;
        bool mainUnreadable, renameFails;
        bool loads, safe;
        const char* reason;
    } cases[] = {
        {"first start", std::nullopt, std::nullopt, false, false, false, true, ""},
        {"good file", good, std::nullopt, false, false, true, true, ""},
        {"damaged file, good copy", garbage, good, false, false, true, true, ""},
        {"oversized file, good copy", oversized, good, false, false, true, true, ""},
        {"damaged file alone, moved aside", garbage, std::nullopt, false, false, false, true, ""},
        {"both damaged, moved aside", garbage, garbage, false, false, false, true, ""},
        {"only a damaged copy, moved aside", std::nullopt, garbage, false, false, false, true, ""},
        {"damaged file that cannot be moved", garbage, std::nullopt, false, true, false, false,
         "unreadable and could not be kept aside"},
        {"damaged copy that cannot be moved", std::nullopt, garbage, false, true, false, false,
         "localData.save.bak could not be kept aside"},
        {"unreadable file, good copy", good, good, true, false, true, false, "unreadable and could not be kept aside"},
        {"unreadable file alone", good, std::nullopt, true, false, false, false, "unreadable and could not be kept aside"},
    };
    for (const auto& c : cases) {
        // Each case has its own disk, so no file, fault or kept name carries over to the next.
        UnreadableStorage disk;
        if (c.main) {
            ASSERT_TRUE(disk.inner.writeAtomic(kFile, *c.main));
        }
        if (c.copy) {
            ASSERT_TRUE(disk.inner.writeAtomic(kCopy, *c.copy));
        }
        if (c.mainUnreadable) disk.unreadable.insert(kFile);
        disk.renameFails = c.renameFails;
        const RecordFiles files = Serializer::Open(disk, kFile);
        EXPECT_EQ(files.loaded.has_value(), c.loads) << c.what;
        EXPECT_EQ(files.safeToWrite, c.safe) << c.what;
        EXPECT_NE(files.whyNotSafe.find(c.reason), std::string::npos) << c.what << ": " << files.whyNotSafe;
        if (c.loads) {
            EXPECT_EQ(files.loaded->record, kRecord) << c.what;
        }
        // Whatever could not be judged or moved is where it was.
        if (c.mainUnreadable || (c.renameFails && c.main)) {
            // Reads through inner, because the wrapper itself would report the unreadable file as
            // failed. The main file is present in all cases that get here, so equality means that
            // its bytes are untouched.
            EXPECT_EQ(disk.inner.read(kFile), c.main) << c.what;
        }
    }
    // The log is not cleared between the cases, so this line may come from either case with an
    // unreadable main file.
    EXPECT_TRUE(logged("localData.save cannot be read, so no copy of it could be kept"));
}

TEST_F(SerializerTest, NothingReadableLogsBothReasons) {
    // The two contents are refused for different reasons: the first does not begin like a record,
    // the second ends before its header is complete. Seeing both reasons shows that the copy was
    // tried after the main file.
    put(kFile, Bytes{1, 2, 3});
    put(kCopy, Bytes{0});
    EXPECT_FALSE(Serializer::Load(storage, kFile).has_value());
    EXPECT_TRUE(logged("Loading localData.save refused: not a serialized object stream"));
    EXPECT_TRUE(logged("Loading localData.save.bak refused: file ends inside the header"));
}

TEST_F(SerializerTest, FailedWriteKeepsBothFiles) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    storage.failWrites(true);
    EXPECT_FALSE(Serializer::Save(storage, kFile, {{"Coins", "1"}}));
    EXPECT_TRUE(logged("Saving localData.save failed"));
    storage.failWrites(false);
    EXPECT_EQ(storage.read(kFile), encodeDictionary(kRecord).bytes);
    EXPECT_EQ(storage.read(kCopy), encodeDictionary(kRecord).bytes);
}

// A record whose file would not read back as itself is not written at all.
TEST_F(SerializerTest, UnwritableRecordKeepsBothFiles) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    // The bytes 0xff and 0xfe never occur in UTF-8. The two keys differ only there, so a writer
    // that replaced bad bytes with one substitute character would make them the same key and lose
    // a value.
    const StringDictionary unwritable{{"Coins", "777777"}, {"Title\xff", "a"}, {"Title\xfe", "b"}};
    EXPECT_FALSE(Serializer::Save(storage, kFile, unwritable));
    EXPECT_TRUE(logged("Saving localData.save refused: the key 'Title\\xff' is not valid UTF-8"));
    for (const std::string& name : {kFile, kCopy}) {
        // Given the copy's own name, Load treats it as the main file, so each file is checked by
        // itself and not through the fallback.
        const auto loaded = Serializer::Load(storage, name);
        ASSERT_TRUE(loaded.has_value()) << name;
        EXPECT_EQ(loaded->record, kRecord) << name;
    }
}

TEST_F(SerializerTest, WriteThatDoesNotReadBackLeavesTheCopyAlone) {
    CorruptingStorage disk;
    ASSERT_TRUE(Serializer::Save(disk, kFile, kRecord));
    disk.corrupt = true;
    // The write reports success, so Save finds the damage only by reading the main file back. It
    // has to do that before it refreshes the copy, or the last good record would be gone from both
    // places.
    EXPECT_FALSE(Serializer::Save(disk, kFile, {{"Coins", "1"}}));
    EXPECT_TRUE(logged("does not read back as the record written"));
    disk.corrupt = false;
    // Only the record is checked, not which of the two files it came from.
    const auto loaded = Serializer::Load(disk, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record, kRecord);
}

TEST_F(SerializerTest, ReadsAndWritesARealFolder) {
    // mkdtemp writes the real name over the six X characters, so this has to be a writable array.
    // From then on it holds the folder's path.
    char pattern[] = "/tmp/parvanta-serializer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FolderStorage folder(pattern);
    // The fixture is read from its own folder and written here under the record's name, so the
    // changes below never reach the original.
    const auto fixture = FolderStorage(std::string(PARVANTA_FIXTURES) + "/save").read("after_login.save");
    ASSERT_TRUE(fixture.has_value());
    ASSERT_TRUE(folder.writeAtomic(kFile, *fixture));

    auto loaded = Serializer::Load(folder, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded->record.get("PlayerName"), "Guest482913");
    loaded->record.set("Coins", "9000");
    ASSERT_TRUE(Serializer::Save(folder, kFile, loaded->record));
    EXPECT_EQ(Serializer::Load(folder, kFile)->record, loaded->record);
    EXPECT_FALSE(folder.exists(kFile + ".tmp"));

    // rmdir removes only an empty folder, so the record files and the lock file have to go first.
    for (const std::string& name : {kFile, kCopy}) folder.remove(name);
    ::unlink((std::string(pattern) + "/" + FolderStorage::kLockFileName).c_str());
    ::rmdir(pattern);
}

// A huge file under the record's name (1.5 GiB, sparse, so it costs the
// disk nothing) is refused on its size: never read, and kept by a rename, so
// there is one of it however many starts follow, and the last good copy
// plays on.
TEST_F(SerializerTest, AnOversizedFileIsRefusedOnItsSizeAndMovedAsideOnce) {
    char pattern[] = "/tmp/parvanta-serializer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folderPath = pattern;
    FolderStorage folder(folderPath);
    ASSERT_TRUE(Serializer::Save(folder, kFile, kRecord));
    const std::string mainPath = folderPath + "/" + kFile;
    // 3 times 536870912 is 1610612736 bytes, the number expected in the log below.
    constexpr off_t kHuge = off_t(3) << 29;
    // Lengthening the file fills it up with zeros, so it still begins as the good record that was
    // saved. Its size is what sets it apart.
    ASSERT_EQ(::truncate(mainPath.c_str(), kHuge), 0);
    struct stat before {};
    ASSERT_EQ(::stat(mainPath.c_str(), &before), 0);

    const FileContent content = folder.readAtMost(kFile, kMaxRecordFileBytes);
    EXPECT_EQ(content.status, FileContent::Status::TooLarge);
    EXPECT_EQ(content.size, std::uint64_t(kHuge));
    EXPECT_TRUE(content.bytes.empty());

    // Only the first round meets the huge file. The next two find no main file and load the copy,
    // so three rounds leave one kept name.
    for (int start = 0; start < 3; ++start) {
        const auto loaded = Serializer::Load(folder, kFile);
        ASSERT_TRUE(loaded.has_value()) << start;
        EXPECT_EQ(loaded->record, kRecord) << start;
    }
    EXPECT_TRUE(logged("1610612736 bytes, more than the 1048576 bytes a record file may have"));
    const std::vector<std::string> kept = keptNames();
    ASSERT_EQ(kept.size(), 1u);
    struct stat after {};
    ASSERT_EQ(::stat((folderPath + "/" + kept[0]).c_str(), &after), 0);
    // A rename within one file system keeps the inode number, while a copy would be a new file
    // with its own.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the refused file was copied, not moved";
    EXPECT_EQ(after.st_size, kHuge);
    EXPECT_FALSE(folder.exists(kFile));

    for (const std::string& name : {kCopy, kept[0], std::string(FolderStorage::kLockFileName)})
        ::unlink((folderPath + "/" + name).c_str());
    ::rmdir(pattern);
}

}  // namespace
}  // namespace parvanta
