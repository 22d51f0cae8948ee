#include "player/serializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/device.h"
#include "player/nrbf_dictionary.h"

namespace parvanta {
namespace {

const std::string kFile = "localData.save";
const std::string kCopy = "localData.save.bak";

const StringDictionary kRecord{{"Coins", "10000"}, {"PlayerName", "Guest123456"}};

// A disk that silently stores something other than what it was given.
class CorruptingStorage final : public Storage {
public:
    std::string folder() const override { return ""; }
    bool exists(const std::string& name) const override { return inner.exists(name); }
    std::optional<Bytes> read(const std::string& name) const override { return inner.read(name); }
    bool writeAtomic(const std::string& name, const Bytes& content) override {
        Bytes stored = content;
        if (corrupt && !stored.empty()) stored[stored.size() / 2] ^= 0x40;
        return inner.writeAtomic(name, stored);
    }
    bool remove(const std::string& name) override { return inner.remove(name); }

    MemoryStorage inner;
    bool corrupt = false;
};

class SerializerTest : public ::testing::Test {
protected:
    Device device;
    Device::Scope scope{device};
    MemoryStorage storage;

    void put(const std::string& name, const Bytes& content) { ASSERT_TRUE(storage.writeAtomic(name, content)); }
    bool logged(const std::string& fragment) { return device.log().contains(fragment); }
};

TEST_F(SerializerTest, SavesAndLoadsWithAVerifiedSpareCopy) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    EXPECT_EQ(storage.read(kFile), encodeDictionary(kRecord));
    EXPECT_EQ(storage.read(kCopy), storage.read(kFile));

    const auto loaded = Serializer::Load(storage, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record, kRecord);
    EXPECT_FALSE(loaded->recovered);
    EXPECT_EQ(loaded->file, kFile);
}

TEST_F(SerializerTest, NoFileIsNoError) {
    EXPECT_FALSE(Serializer::Load(storage, kFile).has_value());
    EXPECT_TRUE(device.log().lines().empty());
}

TEST_F(SerializerTest, DamagedFileFallsBackToTheLastGoodCopy) {
    ASSERT_TRUE(Serializer::Save(storage, kFile, kRecord));
    const Bytes good = *storage.read(kFile);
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
        EXPECT_EQ(storage.read(Serializer::refusedName(kFile)), c.content) << c.what;
    }

    // A missing main file with a copy left is recovered the same way.
    storage.remove(kFile);
    const auto loaded = Serializer::Load(storage, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->recovered);
    EXPECT_TRUE(logged("because localData.save is missing"));
}

TEST_F(SerializerTest, NothingReadableLogsBothReasons) {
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
    EXPECT_EQ(storage.read(kFile), encodeDictionary(kRecord));
    EXPECT_EQ(storage.read(kCopy), encodeDictionary(kRecord));
}

TEST_F(SerializerTest, WriteThatDoesNotReadBackLeavesTheCopyAlone) {
    CorruptingStorage disk;
    ASSERT_TRUE(Serializer::Save(disk, kFile, kRecord));
    disk.corrupt = true;
    EXPECT_FALSE(Serializer::Save(disk, kFile, {{"Coins", "1"}}));
    EXPECT_TRUE(logged("does not read back as written"));
    disk.corrupt = false;
    const auto loaded = Serializer::Load(disk, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record, kRecord);
}

TEST_F(SerializerTest, ReadsAndWritesARealFolder) {
    char pattern[] = "/tmp/parvanta-serializer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FolderStorage folder(pattern);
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

    for (const std::string& name : {kFile, kCopy}) folder.remove(name);
    ::unlink((std::string(pattern) + "/" + FolderStorage::kLockFileName).c_str());
    ::rmdir(pattern);
}

}  // namespace
}  // namespace parvanta
