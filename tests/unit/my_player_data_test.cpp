/*
 * Checks a player's saved record from both sides, the dictionary of texts held in memory and the
 * file made from it. The fixture enters the scope of a device with memory storage and a clock the
 * tests can move, and the record under test saves into that storage. Tests of updateUserData then
 * delete, cut or block the file and compare what memory and storage hold. Tests of the getters
 * mostly build a record straight from a dictionary, which goes round the merge and the save. The
 * last test covers the tick arithmetic behind the stored times.
 */
#include "player/my_player_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device.h"
#include "wire/realtime_codec.h"
#include "player/local_player.h"
#include "player/nrbf_dictionary.h"
#include "player/player_name.h"
#include "player/serializer.h"
#include "player/static_game_variables.h"
#include "player/ticks.h"

namespace parvanta {
namespace {

// The same number stands as text in after_login.save, so changing it breaks the byte comparison
// with that fixture.
constexpr std::int64_t kStartTicks = 638412345678901234;  // the time in the fixtures

class MyPlayerDataTest : public ::testing::Test {
protected:
    MyPlayerDataTest() {
        // The clock reads the member at the time of the call instead of copying it, so a test
        // moves time by changing ticks.
        device.install(std::make_shared<TicksClock>(TicksClock{[this] { return ticks; }}));
    }

    // Goes through the file and the decoder, so a test sees what a restart would load, not what
    // memory holds. A missing file gives an empty dictionary; one that does not decode also gives
    // an empty one, but fails the test as well.
    StringDictionary savedRecord() {
        const auto bytes = storage().read(MyPlayerData::SaveFileName);
        if (!bytes) return {};
        const auto decoded = decodeDictionary(*bytes);
        EXPECT_TRUE(decoded.ok()) << decoded.error;
        return decoded.ok() ? decoded.dictionary->entries : StringDictionary{};
    }
    // The cast is to a reference, so another kind of storage throws std::bad_cast here instead of
    // giving a null pointer to trip over later.
    MemoryStorage& storage() { return dynamic_cast<MemoryStorage&>(device.storage()); }
    bool logged(const std::string& fragment) { return device.log().contains(fragment); }

    // The sizes set the edges in the avatar test: 13 basic pictures make bs12 the last valid
    // index, and 8 pro pictures make 7 the last. Until a test calls this, the device has no tables
    // at all.
    StaticGameVariablesController& pictureTables() {
        auto& tables = device.engine().create(StaticGameVariablesController::kObjectName).add<StaticGameVariablesController>();
        tables.basicAvatars = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "b11", "b12"};
        tables.proAvatars = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};
        return tables;
    }

    // Members are destroyed in reverse order: the scope closes while its device still exists, and
    // the device with its clock goes before the ticks that the clock reads.
    std::int64_t ticks = kStartTicks;
    Device device;
    Device::Scope scope{device};
};

TEST_F(MyPlayerDataTest, FirstStartWritesWhatTheOriginalGameWrote) {
    const StringDictionary initial = MyPlayerData::initialUserData();
    const StringDictionary expected{{"TotalEarnings", "0"}, {"Chats", ""},
                                    {"Emoji", ""},          {"Meme", ""},
                                    {"Coins", "10000"},     {"Diamonds", "500"},
                                    {"AvatarIndex", "bs0"}, {"GamesPlayed", "0"},
                                    {"TwoPlayerWins", "0"}, {"FourPlayerWins", "0"},
                                    {"TitleFirstLogin", "1"}, {"FortuneWheelLastFreeTime", "638412345678901234"}};
    EXPECT_EQ(initial, expected);

    // The login's steps for a new player, into the shared state's empty record.
    MyPlayerData& record = LocalPlayer::current().record;
    // The three updates follow one another as separate saves. PlayerName and LoggedType are new
    // keys, so they land behind the twelve initial ones, which is the order the fixture holds.
    ASSERT_TRUE(record.updateUserData(initial));
    ASSERT_TRUE(record.updateUserData({{"PlayerName", "Guest482913"}}));
    ASSERT_TRUE(record.updateUserData({{"LoggedType", "Guest"}}));

    const auto fixture = FolderStorage(std::string(PARVANTA_FIXTURES) + "/save").read("after_login.save");
    // Without this check a missing fixture and a missing save would be two empty optionals, which
    // compare as equal.
    ASSERT_TRUE(fixture.has_value());
    EXPECT_EQ(storage().read(MyPlayerData::SaveFileName), fixture);
}

TEST_F(MyPlayerDataTest, UpdateMergesInOrderAndReplacesOnlyGivenKeys) {
    // A user switch: the old file is merged first, then a new player's values.
    MyPlayerData record;
    // Sets up the three situations of a merge: keys that a later update replaces, one key (Custom)
    // that no later update names, and, with the next call, keys that are new.
    record.updateUserData({{"Coins", "5"}, {"PlayerName", "Old"}, {"Chats", "1,2"}, {"Custom", "kept"}});
    record.updateUserData(MyPlayerData::initialUserData());
    record.updateUserData({{"PlayerName", "Guest000001"}});

    const StringDictionary& data = *record.localData();
    // The walk checks positions as well as values. A replaced key stays in its old place: Coins
    // remains first although the initial data lists it fifth.
    auto it = data.begin();
    EXPECT_EQ(*it++, (StringDictionary::Entry{"Coins", "10000"}));
    EXPECT_EQ(*it++, (StringDictionary::Entry{"PlayerName", "Guest000001"}));
    EXPECT_EQ(*it++, (StringDictionary::Entry{"Chats", ""}));
    EXPECT_EQ(*it++, (StringDictionary::Entry{"Custom", "kept"}));
    // TotalEarnings is the first initial key that the old record lacked, so it is appended
    // directly behind the four old ones.
    EXPECT_EQ(it->first, "TotalEarnings");
    EXPECT_EQ(savedRecord(), data);
}

TEST_F(MyPlayerDataTest, EmptyUpdateRewritesAndNullUpdateWritesNothing) {
    MyPlayerData record;
    ASSERT_TRUE(record.updateUserData({{"Coins", "7"}}));
    const Bytes before = *storage().read(MyPlayerData::SaveFileName);

    // Deleting the file makes a save visible: the file is there again only if the update wrote it,
    // even when the contents would be the same.
    storage().remove(MyPlayerData::SaveFileName);
    EXPECT_TRUE(record.updateUserData(StringDictionary{}));
    EXPECT_EQ(storage().read(MyPlayerData::SaveFileName), before);

    storage().remove(MyPlayerData::SaveFileName);
    // Null counts as nothing to do, so the result is true although no file appears. An empty
    // dictionary, by contrast, still causes a save.
    EXPECT_TRUE(record.updateUserData(nullptr));
    EXPECT_FALSE(storage().exists(MyPlayerData::SaveFileName));
}

TEST_F(MyPlayerDataTest, FailedSaveKeepsTheValuesAndTheNextChangeWritesThem) {
    MyPlayerData record;
    ASSERT_TRUE(record.updateUserData({{"Coins", "100"}}));

    storage().failWrites(true);
    // False here means not saved, not refused: the merge has already happened, so getCoins gives
    // 250 while the file still says 100.
    EXPECT_FALSE(record.updateUserData({{"Coins", "250"}}));
    EXPECT_TRUE(logged("kept in memory"));
    EXPECT_EQ(record.getCoins(), 250);
    EXPECT_EQ(savedRecord(), (StringDictionary{{"Coins", "100"}}));

    storage().failWrites(false);
    // A save writes the whole record and not just the change, which is how the 250 from the failed
    // save reaches the file along with Diamonds.
    EXPECT_TRUE(record.updateUserData({{"Diamonds", "3"}}));
    EXPECT_EQ(savedRecord(), (StringDictionary{{"Coins", "250"}, {"Diamonds", "3"}}));
}

// One text the file cannot hold must not make every later save fail.
TEST_F(MyPlayerDataTest, ChangeTheFileCannotHoldIsRefusedWhole) {
    MyPlayerData record;
    ASSERT_TRUE(record.updateUserData({{"Coins", "100"}}));
    // Here false means that memory is unchanged too. The valid Coins value comes first in the same
    // update and must not slip in before the bad key is found, so the texts have to be checked
    // before the merge.
    EXPECT_FALSE(record.updateUserData({{"Coins", "5"}, {"Title\xff", "a"}}));
    EXPECT_TRUE(logged("the key 'Title\\xff' is not valid UTF-8; the record is unchanged"));
    EXPECT_EQ(*record.localData(), (StringDictionary{{"Coins", "100"}}));
    EXPECT_TRUE(record.updateUserData({{"Diamonds", "3"}}));
    EXPECT_EQ(savedRecord(), (StringDictionary{{"Coins", "100"}, {"Diamonds", "3"}}));
}

TEST_F(MyPlayerDataTest, DamagedFileIsRecoveredFromTheLastGoodCopy) {
    MyPlayerData first;
    ASSERT_TRUE(first.updateUserData(MyPlayerData::initialUserData()));
    ASSERT_TRUE(first.updateUserData({{"Coins", "4321"}}));
    // Half of a good file stands for a write that was cut short. It goes in under the record's own
    // name, so the loader has to notice the damage and turn to its copy.
    Bytes torn = *storage().read(MyPlayerData::SaveFileName);
    torn.resize(torn.size() / 2);
    ASSERT_TRUE(storage().writeAtomic(MyPlayerData::SaveFileName, torn));

    // What the login does on the next start.
    auto loaded = Serializer::Load(storage(), MyPlayerData::SaveFileName);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->recovered);
    MyPlayerData next;
    ASSERT_TRUE(next.updateUserData(loaded->record));
    // The copy must be as new as the last save: 4321 came with the second update, while the first
    // one wrote 10000.
    EXPECT_EQ(next.getCoins(), 4321);
    // The update also repaired the main file, since savedRecord decodes that file and not the
    // copy.
    EXPECT_EQ(savedRecord(), *first.localData());
}

// The name is the nick name on the realtime service, which refuses one
// longer than its bound: a longer name is cut where it enters the record and
// where it is read, at a character boundary, so every login can carry it.
TEST_F(MyPlayerDataTest, PlayerNameIsBoundedLikeTheServicesNickName) {
    // One byte short of the 64-byte bound, so that the two-byte letter added below would end at
    // byte 65.
    const std::string a63(63, 'a');
    // A character that does not fit is dropped whole. The emoji would take bytes 63 to 66, so 62
    // remain; thirty Devanagari letters of three bytes are 90, of which 21 fit as 63 bytes,
    // because a 22nd would end at 66.
    const struct {
        const char* what;
        std::string name, bounded;
    } cases[] = {
        {"at the bound", std::string(64, 'a'), std::string(64, 'a')},
        {"one byte over", std::string(65, 'a'), std::string(64, 'a')},
        {"a two-byte letter across the bound", a63 + "\xC3\xA9", a63},
        {"a four-byte emoji across the bound", std::string(62, 'a') + "\xF0\x9F\x8E\xB2", std::string(62, 'a')},
        {"Devanagari", [] { std::string s; for (int i = 0; i < 30; ++i) s += "\xE0\xA4\x96"; return s; }(),
         [] { std::string s; for (int i = 0; i < 21; ++i) s += "\xE0\xA4\x96"; return s; }()},
    };
    // The record and the realtime protocol each have their own constant. If one changes alone,
    // names could pass here and be refused there.
    ASSERT_EQ(kMaxPlayerNameBytes, wire::kMaxNameLength);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boundedPlayerName(c.name), c.bounded);

        // Entered: the record keeps the bounded name.
        MyPlayerData entered;
        // A long name is shortened and the update still succeeds, unlike a text that is not UTF-8,
        // which refuses the whole update.
        ASSERT_TRUE(entered.updateUserData({{"PlayerName", c.name}}));
        EXPECT_EQ(*entered.localData()->get("PlayerName"), c.bounded);
        EXPECT_EQ(*savedRecord().get("PlayerName"), c.bounded);

        // Read: a record that came with a longer name gives the bounded one.
        MyPlayerData read(std::make_shared<StringDictionary>(StringDictionary{{"PlayerName", c.name}}));
        // This record was built around an existing dictionary, so the cut made in updateUserData
        // never ran and the getter has to bound the name itself.
        EXPECT_EQ(read.getPlayerName(), c.bounded);

        // And the service takes it.
        wire::Hello hello;
        hello.userId = "00000000-0000-4000-8000-000000000000";
        hello.nickName = read.getPlayerName();
        std::string why;
        // Encoding and decoding again applies the receiving side's checks; the reason it gives is
        // shown if the name is turned down.
        EXPECT_TRUE(wire::decodeClient(wire::encode(wire::ClientMessage{hello}), &why).has_value()) << why;
    }
}

TEST_F(MyPlayerDataTest, LastFortuneTimeIsStoredOnce) {
    MyPlayerData record;
    // The getter also writes: when the key is missing it takes the current ticks, stores them in
    // the record and saves the file.
    const std::string first = record.getLastFortuneTime();
    EXPECT_EQ(first, "638412345678901234");
    EXPECT_EQ(*savedRecord().get("FortuneWheelLastFreeTime"), first);
    // A tick is 100 nanoseconds, so 3,600 seconds make 36,000,000,000 ticks. The stored value must
    // win over the moved clock.
    ticks += 36'000'000'000;  // an hour later
    EXPECT_EQ(record.getLastFortuneTime(), first);
}

TEST_F(MyPlayerDataTest, MissingKeysReadAsTheirDefaults) {
    const MyPlayerData empty;
    // Two different states: the first record has a dictionary without keys, this one has no
    // dictionary.
    const MyPlayerData none(nullptr);
    EXPECT_EQ(empty.getCoins(), 0);
    EXPECT_EQ(empty.getDiamonds(), 0);
    EXPECT_EQ(empty.getPlayerName(), "Error");
    EXPECT_EQ(empty.getEmoji(), "error");
    EXPECT_EQ(empty.getMeme(), "error");
    // Has to come before the next group of getters, because those do log their missing keys.
    EXPECT_TRUE(device.log().lines().empty()) << "defaults are not errors";

    // Keys a complete record always holds: logged, read as 0 or "".
    EXPECT_EQ(empty.getTotalEarnings(), 0);
    EXPECT_EQ(empty.getTwoPlayerWins(), 0);
    EXPECT_EQ(empty.getFourPlayerWins(), 0);
    EXPECT_EQ(empty.getPlayedGamesCount(), 0);
    EXPECT_EQ(empty.getAvatarIndex(), "");
    EXPECT_EQ(empty.getChats(), "");
    EXPECT_TRUE(logged("\"TotalEarnings\" is missing"));
    EXPECT_TRUE(logged("\"Chats\" is missing"));

    EXPECT_EQ(none.getCoins(), 0);
    EXPECT_EQ(none.getDiamonds(), 0);
    // With no dictionary the count is -1, whereas an empty dictionary gives 0, so a caller can
    // tell the two apart.
    EXPECT_EQ(none.getPlayedGamesCount(), -1);
    EXPECT_EQ(none.getPlayerName(), "Error");
    MyPlayerData noneToo(nullptr);
    // There is nothing to merge into, so the update fails and no file is made.
    EXPECT_FALSE(noneToo.updateUserData({{"Coins", "1"}}));
    EXPECT_FALSE(storage().exists(MyPlayerData::SaveFileName));
}

// Numbers are strict decimal integers; one past the 32-bit range (older
// builds could store "2147483700") is held at the limit, as the writer holds
// a sum, and logged, never read as 0 for the next change to save over.
TEST_F(MyPlayerDataTest, NumbersParseAsStrict32BitIntegersHeldAtTheLimits) {
    // A null third field means that nothing may be logged. Blanks around the number and a leading
    // plus are accepted, a thousands comma is not. The lowest value is written as -2147483647 - 1
    // because 2147483648 does not fit an int before the minus is applied.
    const struct {
        const char* text;
        int coins;
        const char* logged;
    } cases[] = {
        {"10000", 10000, nullptr},
        {" -25 ", -25, nullptr},
        {"+7", 7, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"2147483648", 2147483647, "beyond the 32-bit range; it is held at 2147483647"},
        {"2147483700", 2147483647, "beyond the 32-bit range; it is held at 2147483647"},
        {"-2147483649", -2147483647 - 1, "beyond the 32-bit range; it is held at -2147483648"},
        {"123456789012345678901234567890", 2147483647, "beyond the 32-bit range"},
        {"12a", 0, "not a 32-bit integer"},
        {"", 0, "not a 32-bit integer"},
        {"1,000", 0, "not a 32-bit integer"},
        {"-", 0, "not a 32-bit integer"},
    };
    for (const auto& c : cases) {
        // The log carries over between rows, so an old message could satisfy or spoil the next
        // check.
        device.log().clear();
        const MyPlayerData record(std::make_shared<StringDictionary>(StringDictionary{{"Coins", c.text}}));
        EXPECT_EQ(record.getCoins(), c.coins) << c.text;
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged)) << c.text;
        } else {
            EXPECT_TRUE(device.log().lines().empty()) << c.text;
        }
    }
    // The next change starts from the held balance, not from 0.
    device.log().clear();
    LocalPlayer& me = LocalPlayer::current();
    me.record = MyPlayerData(std::make_shared<StringDictionary>(StringDictionary{{"Coins", "2147483700"}}));
    // 2147483647 - 47 = 2147483600. Starting from 0 would store -47, and starting from the
    // unclamped text would store 2147483653.
    me.wallet.change(Currency::Coins, -47);
    EXPECT_EQ(*me.record.localData()->get("Coins"), "2147483600");
}

TEST_F(MyPlayerDataTest, AvatarIndexSelectsAPicture) {
    const MyPlayerData any;
    // Must run before pictureTables(), while the lookup finds no tables; then even a valid index
    // gives an empty name.
    EXPECT_EQ(any.getAvatarSprite("bs0"), "") << "no picture tables yet";

    StaticGameVariablesController& tables = pictureTables();
    // "bs" and a number picks from the basic table, a bare number from the pro table, and whatever
    // fits neither falls back to basic picture 0. So "7" is p7, "8" is one past the end and gives
    // b0, and "xbs1" fails because the prefix must come first.
    const std::pair<const char*, const char*> cases[] = {
        {"bs0", "b0"}, {"bs12", "b12"}, {"7", "p7"},   {"0", "p0"},   {"fb", "b0"},  {"bs 3", "b3"},
        {"bs13", "b0"}, {"8", "b0"},    {"-1", "b0"},  {"", "b0"},    {"abc", "b0"}, {"xbs1", "b0"},
        // Huge, fractional or signed numbers name no picture either.
        {"99999999999", "b0"}, {"bs99999999999", "b0"}, {"2147483648", "b0"}, {"bs-1", "b0"}, {"1.5", "b0"},
        {"0x1", "b0"}, {"bs", "b0"},
    };
    for (const auto& [index, picture] : cases) EXPECT_EQ(any.getAvatarSprite(index), picture) << index;
    EXPECT_TRUE(logged("Avatar index \"bs13\" selects no picture"));

    // The fallback is itself an entry of this table, so with the table empty there is no picture
    // to give.
    tables.basicAvatars.clear();
    EXPECT_EQ(any.getAvatarSprite("bs1"), "");
}

TEST_F(MyPlayerDataTest, AnAdoptedRecordSetsTheShownNameAndAvatar) {
    // The tables must exist first, since adoptRecord looks the picture up when it is called.
    pictureTables();
    LocalPlayer& me = LocalPlayer::current();

    me.adoptRecord(std::make_shared<StringDictionary>(StringDictionary{{"AvatarIndex", "bs3"}, {"PlayerName", "Asha"}}));
    EXPECT_EQ(me.avatar, "b3");
    EXPECT_EQ(me.shownName, "Asha");

    // The second adoption must leave nothing of the first. "fb" gives an empty avatar here,
    // although getAvatarSprite turns the same index into b0, and the missing name becomes "Error"
    // instead of staying "Asha".
    me.adoptRecord(std::make_shared<StringDictionary>(StringDictionary{{"AvatarIndex", "fb"}}));
    EXPECT_EQ(me.avatar, "");
    EXPECT_EQ(me.shownName, "Error");

    MyPlayerData other(std::make_shared<StringDictionary>(StringDictionary{{"AvatarIndex", "5"}, {"PlayerName", "Bot"}}));
    EXPECT_EQ(me.shownName, "Error") << "another seat's record leaves the local player alone";
}

TEST(Ticks, CountFromYearOneInLocalTime) {
    // There are 719,162 days from the start of year 1 to 1970, at 864,000,000,000 ticks a day. The
    // arguments are Unix seconds, extra ticks within the second and the offset from UTC in
    // seconds.
    EXPECT_EQ(ticksFromUnixTime(0, 0, 0), 621355968000000000);
    // 2024-01-01 00:00:00.5 in India (UTC+5:30).
    EXPECT_EQ(ticksFromUnixTime(1704067200, 5'000'000, 19800), 638396838005000000);

    Device device;
    Device::Scope scope(device);
    EXPECT_GT(nowTicks(), 638396640000000000);  // later than 2024-01-01 on any real clock
    // Replaces the clock the device came with, so nowTicks() must ask the device again and not
    // keep an earlier clock.
    device.install(std::make_shared<TicksClock>(TicksClock{[] { return std::int64_t{42}; }}));
    EXPECT_EQ(nowTicks(), 42);
}

}  // namespace
}  // namespace parvanta
