#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>

#include "app/login_splash_scene.h"
#include "online/guest_identity.h"
#include "online/guest_login.h"
#include "wire/realtime_codec.h"
#include "player/serializer.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::deviceOptions;
using appdev::TempFolder;

std::string value(const StringDictionary& record, const std::string& key) {
    const std::string* found = record.get(key);
    return found ? *found : "<missing>";
}

StringDictionary savedRecord(Device& device) {
    auto loaded = Serializer::Load(device.storage(), MyPlayerData::SaveFileName);
    return loaded ? loaded->record : StringDictionary{};
}

bool isGuestName(const std::string& name) { return std::regex_match(name, std::regex("Guest[0-8]{6}")); }

TEST(ConnectionLogin, FirstStartMakesAGuestWithANewRecord) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());

    Prefs& prefs = phone.device.prefs();
    const std::string id = prefs.getString("unique_identifier");
    const std::string name = phone.connection().guest.playerName;
    EXPECT_TRUE(isGuidText(id)) << id;
    EXPECT_EQ(id, phone.connection().guest.playerId);
    EXPECT_TRUE(isGuestName(name)) << name;
    EXPECT_EQ(phone.localPlayer().shownName, name);
    EXPECT_EQ(prefs.getString("LoggedType"), "Guest");
    // The secret that proves the id rides beside it, and goes nowhere else.
    const std::string secret = prefs.getString("identity_secret");
    EXPECT_TRUE(std::regex_match(secret, std::regex("[0-9a-f]{32}"))) << secret;
    EXPECT_EQ(phone.connection().guest.identitySecret, secret);
    EXPECT_FALSE(phone.device.log().contains(secret));

    // What the reload before the menu put in the shared state is what is on disk.
    const StringDictionary saved = savedRecord(phone.device);
    EXPECT_EQ(*phone.localPlayer().record.localData(), saved);
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"PlayerName", name}, {"LoggedType", "Guest"}, {"Coins", "10000"}, {"Diamonds", "500"},
             {"AvatarIndex", "bs0"}, {"GamesPlayed", "0"}, {"TitleFirstLogin", "1"}})
        EXPECT_EQ(value(saved, key), expected) << key;
    EXPECT_TRUE(saved.contains("FortuneWheelLastFreeTime"));
    // The first avatar travels to the rooms he joins.
    EXPECT_EQ(phone.localPlayer().serviceProperties["AvatarIndex"], PropertyValue(std::string("bs0")));
}

TEST(ConnectionLogin, GuidsComeFromTheSystemSourceAndAreWellFormed) {
    RandomSource sameSeed(1);
    const std::string a = newGuid(sameSeed);
    sameSeed.reseed(1);
    EXPECT_NE(a, newGuid(sameSeed)) << "ids must not follow the device seed";
    EXPECT_TRUE(isGuidText(a));
    EXPECT_EQ(a[14], '4');  // version 4
    EXPECT_EQ(formatGuid({}), "00000000-0000-4000-8000-000000000000");
    EXPECT_FALSE(isGuidText("00000000-0000-4000-8000-00000000000"));
    EXPECT_FALSE(isGuidText("00000000x0000-4000-8000-000000000000"));
}

// A returning player keeps his id; what he keeps of his record depends on
// what is left of the save file.
TEST(ConnectionLogin, SecondStartKeepsTheIdentityAndWhatIsLeftOfTheRecord) {
    enum class Damage { None, MainFileGarbage, BothFilesGone };
    struct Case {
        Damage damage;
        bool keepsName;
        std::string coins;
        const char* logFragment;
    };
    const Case cases[] = {
        {Damage::None, true, "9700", nullptr},
        {Damage::MainFileGarbage, true, "9700", "last good copy was restored"},
        {Damage::BothFilesGone, false, "10000", "a new record is made for the same id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        TempFolder folder;
        std::string id, name, secret;
        {
            AppDevice first(deviceOptions(folder.path(), 1));
            ASSERT_TRUE(first.reachMenu());
            first.localPlayer().wallet.change(Currency::Coins, -300);
            id = first.connection().guest.playerId;
            name = first.connection().guest.playerName;
            secret = first.connection().guest.identitySecret;
        }
        {
            FolderStorage storage(folder.path());
            if (c.damage == Damage::MainFileGarbage)
                storage.writeAtomic(MyPlayerData::SaveFileName, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'});
            if (c.damage == Damage::BothFilesGone) {
                storage.remove(MyPlayerData::SaveFileName);
                storage.remove(Serializer::lastGoodName(MyPlayerData::SaveFileName));
            }
        }
        AppDevice second(deviceOptions(folder.path(), 2));
        ASSERT_TRUE(second.reachMenu());
        EXPECT_EQ(second.connection().guest.playerId, id);
        EXPECT_EQ(second.device.prefs().getString("unique_identifier"), id);
        EXPECT_EQ(second.connection().guest.identitySecret, secret);  // or the server would refuse the id
        EXPECT_EQ(second.connection().guest.playerName == name, c.keepsName) << second.connection().guest.playerName;
        EXPECT_TRUE(isGuestName(second.connection().guest.playerName));
        const StringDictionary saved = savedRecord(second.device);
        EXPECT_EQ(value(saved, "Coins"), c.coins);
        EXPECT_EQ(value(saved, "PlayerName"), second.connection().guest.playerName);
        EXPECT_EQ(value(saved, "AvatarIndex"), "bs0");
        if (c.logFragment) {
            EXPECT_TRUE(second.device.log().contains(c.logFragment));
        }
    }
}

// A name too long for the service (written by another build or by hand) is
// cut at login, so the nick name the service receives is one it takes.
TEST(ConnectionLogin, ALongSavedNameIsCutToTheServicesBound) {
    TempFolder folder;
    {
        AppDevice first(deviceOptions(folder.path(), 1));
        ASSERT_TRUE(first.reachMenu());
    }
    {
        // Written by hand while no game runs: the storage holds the folder's
        // writer lock for as long as it exists.
        FolderStorage disk(folder.path());
        auto saved = Serializer::Load(disk, MyPlayerData::SaveFileName);
        ASSERT_TRUE(saved.has_value());
        saved->record.set(MyPlayerData::PlayerName, std::string(100, 'n'));
        ASSERT_TRUE(Serializer::Save(disk, MyPlayerData::SaveFileName, saved->record));
    }

    AppDevice second(deviceOptions(folder.path(), 2));
    ASSERT_TRUE(second.reachMenu());
    const std::string bounded(wire::kMaxNameLength, 'n');
    EXPECT_EQ(second.connection().guest.playerName, bounded);
    EXPECT_EQ(second.realtime->nickName(), bounded);
    EXPECT_EQ(second.localPlayer().shownName, bounded);
    EXPECT_EQ(value(savedRecord(second.device), MyPlayerData::PlayerName), bounded);
}

// The data folder, with the save file there but failing every read (an I/O
// error, permissions that even the owner lacks).
class SaveFileReadFails final : public Storage {
public:
    explicit SaveFileReadFails(const std::string& folder) : inner_(folder) {}
    std::string folder() const override { return inner_.folder(); }
    bool exists(const std::string& name) const override { return inner_.exists(name); }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override {
        if (name == MyPlayerData::SaveFileName) return FileContent{FileContent::Status::Failed, {}, 0};
        return inner_.readAtMost(name, maxBytes);
    }
    bool writeAtomic(const std::string& name, const Bytes& content) override { return inner_.writeAtomic(name, content); }
    bool rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    bool remove(const std::string& name) override { return inner_.remove(name); }

private:
    FolderStorage inner_;
};

// A data folder that counts the writes of each file.
class CountedWrites final : public Storage {
public:
    CountedWrites(const std::string& folder, std::shared_ptr<std::map<std::string, int>> writes)
        : inner_(folder), writes_(std::move(writes)) {}
    std::string folder() const override { return inner_.folder(); }
    bool exists(const std::string& name) const override { return inner_.exists(name); }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override {
        return inner_.readAtMost(name, maxBytes);
    }
    bool writeAtomic(const std::string& name, const Bytes& content) override {
        ++(*writes_)[name];
        return inner_.writeAtomic(name, content);
    }
    bool rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    bool remove(const std::string& name) override { return inner_.remove(name); }

private:
    FolderStorage inner_;
    std::shared_ptr<std::map<std::string, int>> writes_;
};

// The login changes the record in several steps (the record read or a new
// one, the name, the id and its secret) and saves it once: each save writes
// the record and its spare copy, and in a browser each write is a journal
// entry and a database transaction on the way to the first menu.
TEST(ConnectionLogin, TheLoginSavesTheRecordOnce) {
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning);
        TempFolder folder;
        std::string firstId;
        if (returning) {
            AppDevice first(deviceOptions(folder.path(), 1));
            ASSERT_TRUE(first.reachMenu());
            firstId = first.connection().guest.playerId;
        }
        auto writes = std::make_shared<std::map<std::string, int>>();
        DeviceOptions options = deviceOptions({}, 2);
        options.makeStorage = [&] { return std::make_unique<CountedWrites>(folder.path(), writes); };
        appdev::HeadlessPhone phone(std::move(options));
        const GuestIdentity guest = logInAsGuest(phone.localPlayer());
        EXPECT_EQ((*writes)[MyPlayerData::SaveFileName], 1);
        EXPECT_EQ((*writes)[Serializer::lastGoodName(MyPlayerData::SaveFileName)], 1);
        if (returning) {
            EXPECT_EQ(guest.playerId, firstId);
        }
        const auto saved = Serializer::Load(phone.device.storage(), MyPlayerData::SaveFileName);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved->record.get(MyPlayerData::UserIdKey), guest.playerId) << "the one save holds the whole login";
        EXPECT_EQ(*saved->record.get(MyPlayerData::PlayerName), guest.playerName);
    }
}

// A record that is there but cannot be read is replaced at login only once
// it is kept under a dated name of its own. Files that cannot be moved aside
// (another instance holds the folder) or cannot be read at all stay as they
// are: the player plays on with a record in memory, for a later start or a
// person to read them.
TEST(ConnectionLogin, AnUnreadableRecordIsReplacedOnlyOnceItIsKeptAside) {
    enum class Damage { BothFilesGarbage, BothFilesGarbageBesideASecondInstance, MainFileReadFails };
    struct Case {
        Damage damage;
        bool inMemory;
        int coins;  // after a debit of 300 in the second session
    };
    const Case cases[] = {
        {Damage::BothFilesGarbage, false, 10000 - 300},  // moved aside: a new record, saved
#ifndef __EMSCRIPTEN__  // no flock under node: one program per folder
        {Damage::BothFilesGarbageBesideASecondInstance, true, 10000 - 300},  // a new record in memory
#endif
        {Damage::MainFileReadFails, true, 9700 - 300},  // the last good copy, kept in memory only
    };
    const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c'};
    const std::string saveName = MyPlayerData::SaveFileName;
    const std::string copyName = Serializer::lastGoodName(saveName);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.damage));
        TempFolder folder;
        std::string id;
        {
            AppDevice first(deviceOptions(folder.path(), 1));
            ASSERT_TRUE(first.reachMenu());
            first.localPlayer().wallet.change(Currency::Coins, -300);
            id = first.connection().guest.playerId;
        }
        if (c.damage != Damage::MainFileReadFails) {
            FolderStorage disk(folder.path());
            disk.writeAtomic(saveName, garbage);
            disk.writeAtomic(copyName, garbage);
        }
        FolderStorage reader(folder.path());  // reads take no lock
        const Bytes mainBefore = *reader.read(saveName);
        const Bytes copyBefore = *reader.read(copyName);
        std::optional<FolderStorage> otherInstance;
        if (c.damage == Damage::BothFilesGarbageBesideASecondInstance) {
            otherInstance.emplace(folder.path());
            ASSERT_TRUE(otherInstance->writable());
        }

        DeviceOptions options = deviceOptions(folder.path(), 2);
        if (c.damage == Damage::MainFileReadFails)
            options.makeStorage = [path = folder.path()] { return std::make_unique<SaveFileReadFails>(path); };
        AppDevice second(options);
        ASSERT_TRUE(second.reachMenu());
        EXPECT_EQ(second.connection().guest.playerId, id);
        second.localPlayer().wallet.change(Currency::Coins, -300);
        EXPECT_EQ(second.localPlayer().record.getCoins(), c.coins);
        EXPECT_EQ(second.localPlayer().record.getAvatarIndex(), "bs0");
        EXPECT_EQ(second.device.log().contains("this session's progress stays in memory"), c.inMemory);
        EXPECT_EQ(second.device.log().contains("the change is kept in memory only"), c.inMemory);

        if (c.inMemory) {
            EXPECT_EQ(reader.read(saveName), mainBefore) << "the save file was replaced";
            EXPECT_EQ(reader.read(copyName), copyBefore) << "the last good copy was replaced";
            continue;
        }
        EXPECT_EQ(value(savedRecord(second.device), MyPlayerData::CoinsKey), std::to_string(c.coins));
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".refused-") == std::string::npos) continue;
            ++kept;
            EXPECT_EQ(reader.read(name), garbage) << name;
        }
        EXPECT_EQ(kept, 2) << "each unreadable file is kept once, under a dated name";
    }
}

// The menu follows the 0.1 s wait (on a page: the next frame) whether or
// not the service answers: in offline mode without network; with a network
// but no way to the service it comes all the same, says the service is
// lost and keeps asking for it.
TEST(ConnectionLogin, StartUpReachesTheMenuAtOnceWithOrWithoutTheService) {
    for (const bool menuAtOnce : {false, true})
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(testing::Message() << "reachable " << reachable << ", menu at once " << menuAtOnce);
        AppDevice phone(deviceOptions(), reachable, {.menuAtOnce = menuAtOnce});
        ASSERT_TRUE(phone.runUntil([&] { return phone.links().session && !phone.connection().guest.playerName.empty(); }, 1));
        const double loggedInAt = phone.engine().now();
        ASSERT_TRUE(phone.runUntil([&] { return phone.scene() == names::kMenuScene; }, 2));
        const double waited = phone.engine().now() - loggedInAt;
        const double wait = menuAtOnce ? 0 : OnlineSession::kMenuWaitStep;
        EXPECT_GE(waited, wait - 1e-9);
        EXPECT_LE(waited, wait + 2 * appdev::kFrame);
        EXPECT_EQ(phone.realtime->offlineMode(), !reachable);
        phone.run(1);
        EXPECT_EQ(phone.connection().serviceLost(), reachable);
        EXPECT_EQ(phone.shown(names::kReconnectingWindow), reachable);
    }
}

// The notice of a lost match stays on the start-up screen until the lobby
// is reached; without a service it stays there.
TEST(ConnectionLogin, TheNoticeOfALostMatchWaitsForTheLobby) {
    AppDevice phone(deviceOptions(), true);
    phone.device.prefs().setInt("GameSceneDisconnect", 1);
    phone.run(2);
    EXPECT_EQ(phone.scene(), names::kLoginSplash);
    EXPECT_TRUE(phone.shown(names::kTipDisconnect));
}

TEST(ConnectionLogin, DisconnectHintShowsOnceAfterALostMatch) {
    AppDevice phone;
    phone.device.prefs().setInt("GameSceneDisconnect", 1);
    phone.frame();  // builds the start-up scene
    EXPECT_TRUE(phone.shown(names::kTipDisconnect));
    EXPECT_EQ(phone.device.prefs().getInt("GameSceneDisconnect"), 0);

    AppDevice calm;
    calm.frame();
    EXPECT_FALSE(calm.shown(names::kTipDisconnect));
}

TEST(ConnectionLogin, DisconnectionMattersOnlyInTheMenuAndTheMatch) {
    AppDevice phone;
    phone.frame();
    OnlineSession* first = phone.links().session;
    first->onDisconnected(DisconnectCause::Timeout);  // in "LoginSplash"
    phone.frame();
    EXPECT_EQ(phone.links().session, first);
    EXPECT_EQ(phone.scene(), names::kLoginSplash);

    ASSERT_TRUE(phone.reachMenu());
    phone.engine().loadScene(names::kGameScene);
    phone.frame();
    phone.nextTable().gameSceneStarted = true;
    first->onDisconnected(DisconnectCause::Timeout);
    EXPECT_FALSE(phone.nextTable().gameSceneStarted);
    phone.frame();
    EXPECT_EQ(phone.scene(), names::kMenuScene) << "the match is abandoned for the menu";
    EXPECT_EQ(phone.links().session, first) << "the same connection object reconnects";
    EXPECT_TRUE(phone.shown(names::kConnectionLostCanvas));
}

// The menu reconnects without limit; the kept window says so until the
// service is back.
TEST(ConnectionLogin, TheMenuShowsReconnectingUntilTheServiceIsBack) {
    AppDevice phone;
    ASSERT_TRUE(phone.reachMenu());
    EXPECT_FALSE(phone.shown(names::kReconnectingWindow));
    phone.connection().onDisconnected(DisconnectCause::Timeout);
    phone.frame();
    EXPECT_TRUE(phone.shown(names::kReconnectingWindow));
    phone.connection().onConnectedToMaster();
    EXPECT_FALSE(phone.shown(names::kReconnectingWindow));
}

}  // namespace
}  // namespace parvanta
