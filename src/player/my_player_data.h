// The player record: everything the game remembers about a player, as one
// dictionary of string keys to string values (numbers as decimal integer
// text). The local player's record is saved to "localData.save" after every
// change; records of other seats are made up for the player-info window and
// never saved.
#pragma once

#include <memory>
#include <string>

#include "platform/element.h"
#include "player/string_dictionary.h"

namespace parvanta {

class MyPlayerData {
public:
    static inline const std::string TitleFirstLoginKey = "TitleFirstLogin";
    static inline const std::string TotalEarningsKey = "TotalEarnings";
    static inline const std::string GamesPlayedKey = "GamesPlayed";
    static inline const std::string TwoPlayerWinsKey = "TwoPlayerWins";
    static inline const std::string FourPlayerWinsKey = "FourPlayerWins";
    static inline const std::string PlayerName = "PlayerName";
    static inline const std::string CoinsKey = "Coins";
    static inline const std::string DiamondsKey = "Diamonds";
    static inline const std::string ChatsKey = "Chats";
    static inline const std::string EmojiKey = "Emoji";
    static inline const std::string MemeKey = "Meme";
    static inline const std::string AvatarIndexKey = "AvatarIndex";
    static inline const std::string FortuneWheelLastFreeKey = "FortuneWheelLastFreeTime";
    static inline const std::string LoggedTypeKey = "LoggedType";
    // The player's user id and the secret that proves it, kept beside the
    // preferences' copies so that a player whose preferences are lost comes
    // back as himself (the login mends the preferences from them). Records
    // of older builds have neither.
    static inline const std::string UserIdKey = "UserId";
    static inline const std::string IdentitySecretKey = "IdentitySecret";
    static inline const std::string SaveFileName = "localData.save";

    // A record with a new empty dictionary.
    MyPlayerData();
    // A record around `data` (shared, not copied; may be null).
    explicit MyPlayerData(std::shared_ptr<StringDictionary> data);

    // The creation values of a new record, in their fixed order.
    static StringDictionary initialUserData();

    // Reads. Keys that every complete record holds are logged when absent and
    // read as 0 or "" so that a damaged record never stops the game.
    int getCoins() const;
    int getDiamonds() const;
    int getTotalEarnings() const;
    int getTwoPlayerWins() const;
    int getFourPlayerWins() const;
    int getPlayedGamesCount() const;
    std::string getPlayerName() const;
    std::string getAvatarIndex() const;
    std::string getChats() const;
    std::string getEmoji() const;
    std::string getMeme() const;
    // Stores the current time first when the record has none.
    std::string getLastFortuneTime();
    // The picture an avatar index selects (any record can look up any index).
    Picture getAvatarSprite(const std::string& indexKey) const;

    // Merges `data` into the record and saves the whole record. Returns false
    // (and logs) when the save failed; the record in memory holds the new
    // values either way, and the next change writes again. A null `data`
    // changes and writes nothing; a `data` the save file cannot hold (text
    // that is not UTF-8) is refused whole, logged, and changes nothing.
    bool updateUserData(const StringDictionary* data);
    bool updateUserData(const StringDictionary& data) { return updateUserData(&data); }
    // Merges as updateUserData does, refusing the same, but saves nothing:
    // for a caller that makes several changes and saves them once (the
    // login). Returns whether the change was taken.
    bool mergeUserData(const StringDictionary& data);

    const std::shared_ptr<StringDictionary>& localData() const { return localData_; }

    // From now on changes stay in memory only, each logged with `reason`:
    // the files on disk could not be read and must not be replaced by this
    // record (the login decides; a later login looks again).
    void keepInMemoryOnly(std::string reason) { inMemoryOnly_ = std::move(reason); }
    // Why changes are not saved, or "" when they are.
    const std::string& inMemoryOnly() const { return inMemoryOnly_; }

private:
    std::shared_ptr<StringDictionary> localData_;
    std::string inMemoryOnly_;
};

}  // namespace parvanta
