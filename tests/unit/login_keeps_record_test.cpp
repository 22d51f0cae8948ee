// parvanta: native-only
// The login against real data folders whose preferences or saving went
// wrong: a readable record is never replaced, the player keeps his id, and
// progress that cannot be saved is said on the screen, not only in the log.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "online/guest_identity.h"
#include "player/progress_notice.h"
#include "player/serializer.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::deviceOptions;
using appdev::TempFolder;

const std::string kPrefsFile = "prefs.txt";

std::string value(const StringDictionary& record, const std::string& key) {
    const std::string* found = record.get(key);
    return found ? *found : "<missing>";
}

StringDictionary savedRecord(Storage& storage) {
    auto loaded = Serializer::Load(storage, MyPlayerData::SaveFileName);
    return loaded ? loaded->record : StringDictionary{};
}

// What the player has won: a balance, a name, statistics and bought items.
const StringDictionary kProgress{{MyPlayerData::CoinsKey, "55555"},     {MyPlayerData::DiamondsKey, "321"},
                                 {MyPlayerData::PlayerName, "Keeper"},  {MyPlayerData::GamesPlayedKey, "42"},
                                 {MyPlayerData::TwoPlayerWinsKey, "17"}, {MyPlayerData::ChatsKey, "c1,c4"},
                                 {MyPlayerData::EmojiKey, "e2"}};

struct FirstSession {
    std::string id, secret;
};

FirstSession playFirstSession(const std::string& folder) {
    AppDevice first(deviceOptions(folder, 1));
    EXPECT_TRUE(first.reachMenu());
    EXPECT_TRUE(first.localPlayer().record.updateUserData(kProgress));
    return {first.connection().guest.playerId, first.connection().guest.identitySecret};
}

// A real data folder in trouble: some files fail every read (an I/O error,
// permissions even the owner lacks), or every write fails (a full disk).
class TroubledFolder final : public Storage {
public:
    TroubledFolder(const std::string& folder, std::set<std::string> unreadable, bool writesFail)
        : inner_(folder), unreadable_(std::move(unreadable)), writesFail_(writesFail) {}
    std::string folder() const override { return inner_.folder(); }
    bool exists(const std::string& name) const override { return inner_.exists(name); }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override {
        if (unreadable_.count(name)) return FileContent{FileContent::Status::Failed, {}, 0};
        return inner_.readAtMost(name, maxBytes);
    }
    bool writeAtomic(const std::string& name, const Bytes& content) override {
        return !writesFail_ && inner_.writeAtomic(name, content);
    }
    bool rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    bool remove(const std::string& name) override { return inner_.remove(name); }

private:
    FolderStorage inner_;
    std::set<std::string> unreadable_;
    bool writesFail_;
};

DeviceOptions troubled(const std::string& path, std::set<std::string> unreadable, bool writesFail) {
    DeviceOptions options = deviceOptions(path, 2);
    options.makeStorage = [=] { return std::make_unique<TroubledFolder>(path, unreadable, writesFail); };
    return options;
}

// Preferences without a usable user id, however they lost it: the record
// that reads is kept whole, and the id and its secret come back from it.
TEST(LoginKeepsRecord, LostPreferencesKeepTheRecordAndTheIdentity) {
    enum class Loss { FileMissing, FileEmpty, CutInsideTheId, CutBeforeTheId, Unreadable };
    for (const Loss loss : {Loss::FileMissing, Loss::FileEmpty, Loss::CutInsideTheId, Loss::CutBeforeTheId, Loss::Unreadable}) {
        SCOPED_TRACE(static_cast<int>(loss));
        TempFolder folder;
        const FirstSession first = playFirstSession(folder.path());
        {
            FolderStorage disk(folder.path());
            const std::string prefs = [&] {
                const auto bytes = disk.read(kPrefsFile);
                return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
            }();
            const std::size_t idAt = prefs.find("unique_identifier\t");
            ASSERT_NE(idAt, std::string::npos);
            std::string damaged;
            if (loss == Loss::CutInsideTheId) damaged = prefs.substr(0, idAt + 18 + 10);
            if (loss == Loss::CutBeforeTheId) damaged = prefs.substr(0, idAt);
            if (loss == Loss::FileMissing) {
                ASSERT_TRUE(disk.remove(kPrefsFile));
            } else if (loss != Loss::Unreadable) {
                ASSERT_TRUE(disk.writeAtomic(kPrefsFile, Bytes(damaged.begin(), damaged.end())));
            }
        }
        AppDevice second(loss == Loss::Unreadable ? troubled(folder.path(), {kPrefsFile}, false)
                                                  : deviceOptions(folder.path(), 2));
        ASSERT_TRUE(second.reachMenu());
        EXPECT_EQ(second.connection().guest.playerId, first.id);
        EXPECT_EQ(second.connection().guest.identitySecret, first.secret);  // or the service would refuse the id
        EXPECT_EQ(second.connection().guest.playerName, "Keeper");
        EXPECT_EQ(second.localPlayer().shownName, "Keeper");
        EXPECT_EQ(second.localPlayer().wallet.coins(), 55555);
        EXPECT_TRUE(second.device.log().contains("is taken back from the record and the preferences are mended"));

        FolderStorage disk(folder.path());
        const StringDictionary saved = savedRecord(disk);
        for (const auto& [key, kept] : kProgress) EXPECT_EQ(value(saved, key), kept) << key;
        EXPECT_EQ(Prefs(disk).getString("unique_identifier"), first.id) << "the preferences were not mended";
    }
}

// A record saved before it kept the id cannot give the id back: the record
// is kept all the same, under a new id.
TEST(LoginKeepsRecord, ARecordWithoutAnIdIsKeptUnderANewId) {
    TempFolder folder;
    const FirstSession first = playFirstSession(folder.path());
    {
        FolderStorage disk(folder.path());
        StringDictionary old;
        for (const auto& [key, kept] : savedRecord(disk))
            if (key != MyPlayerData::UserIdKey && key != MyPlayerData::IdentitySecretKey) old.set(key, kept);
        ASSERT_TRUE(Serializer::Save(disk, MyPlayerData::SaveFileName, old));
        ASSERT_TRUE(disk.remove(kPrefsFile));
    }
    AppDevice second(deviceOptions(folder.path(), 2));
    ASSERT_TRUE(second.reachMenu());
    const std::string id = second.connection().guest.playerId;
    EXPECT_TRUE(isGuidText(id)) << id;
    EXPECT_NE(id, first.id);
    EXPECT_EQ(second.connection().guest.playerName, "Keeper");
    EXPECT_TRUE(second.device.log().contains("saved by an older build"));
    FolderStorage disk(folder.path());
    const StringDictionary saved = savedRecord(disk);
    for (const auto& [key, kept] : kProgress) EXPECT_EQ(value(saved, key), kept) << key;
    EXPECT_EQ(value(saved, MyPlayerData::UserIdKey), id);
}

// Progress kept only in memory is said through the platform's notice, once,
// naming why: another instance holds the folder, the disk refuses the save,
// or the record on disk cannot be read.
TEST(LoginKeepsRecord, ProgressThatCannotBeSavedShowsANotice) {
    enum class Trouble { None, SecondInstance, SaveFails, RecordUnreadable };
    struct Case {
        Trouble trouble;
        const char* reason;  // in the notice; nullptr: no notice
    };
    const Case cases[] = {
        {Trouble::None, nullptr},
        {Trouble::SecondInstance, "is in use by another instance of the game"},
        {Trouble::SaveFails, "the record could not be written"},
        {Trouble::RecordUnreadable, "localData.save is unreadable and could not be kept aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.trouble));
        TempFolder folder;
        playFirstSession(folder.path());
        int holder = -1;
        if (c.trouble == Trouble::SecondInstance) {
            holder = ::open((folder.path() + "/" + FolderStorage::kLockFileName).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        const std::string save = MyPlayerData::SaveFileName;
        AppDevice second(c.trouble == Trouble::SaveFails ? troubled(folder.path(), {}, true)
                         : c.trouble == Trouble::RecordUnreadable
                             ? troubled(folder.path(), {save, Serializer::lastGoodName(save)}, false)
                             : deviceOptions(folder.path(), 2));
        ASSERT_TRUE(second.reachMenu());
        second.localPlayer().wallet.change(Currency::Coins, -300);
        Media& media = second.engine().media();
        if (!c.reason) {
            EXPECT_EQ(media.count(MediaKind::Notice), 0u);
        } else {
            ASSERT_EQ(media.count(MediaKind::Notice), 1u) << "shown once, not at every change";
            std::string shown;
            for (const MediaEvent& event : media.events())
                if (event.kind == MediaKind::Notice) shown = event.subject;
            EXPECT_NE(shown.find("Your progress cannot be saved"), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        }
        if (holder >= 0) ::close(holder);
    }
}

}  // namespace
}  // namespace parvanta
