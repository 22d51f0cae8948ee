#include "online/guest_login.h"

#include <memory>

#include "online/guest_identity.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/local_player.h"
#include "player/serializer.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

const std::string kGuest = "Guest";

std::string prefKey(std::string_view key) { return std::string(key); }

// The save file, or the kept last good copy when the file itself is missing
// or unreadable (the serializer falls back and says so).
RecordFiles readSaveFile() { return Serializer::Open(Device::current().storage(), MyPlayerData::SaveFileName); }

// A present record that cannot be read is never replaced: the shared record
// then keeps every change in memory, and the files stay for a later start
// (or a person) to read.
void keepFilesIfUnsafe(const RecordFiles& files, MyPlayerData& record) {
    if (files.safeToWrite) return;
    logWarning("Login: " + files.whyNotSafe +
               "; the files are kept as they are and this session's progress stays in memory");
    record.keepInMemoryOnly(files.whyNotSafe);
}

void startNewRecord() {
    // A new guest starts from the initial values.
    LocalPlayer::current().record.updateUserData(MyPlayerData::initialUserData());
}

}  // namespace

GuestIdentity logInAsGuest() {
    GuestIdentity guest;
    Device& device = Device::current();
    LocalPlayer& me = LocalPlayer::current();
    Prefs& prefs = device.prefs();

    const RecordFiles files = readSaveFile();
    keepFilesIfUnsafe(files, me.record);
    const bool saved = files.loaded.has_value();
    const bool recovered = saved && files.loaded->recovered;
    if (saved) me.record.updateUserData(files.loaded->record);

    StringDictionary update;
    const std::string idKey = prefKey(PreferenceKeys::UniqueIdentifier);
    if (prefs.hasKey(idKey)) {
        guest.playerId = prefs.getString(idKey);
        if (recovered) logWarning("Login: the save file was damaged or missing; the last good copy was restored");
        if (!saved && files.safeToWrite) {
            // A returning player whose progress is gone for good: he keeps his
            // user id and starts again from a new record.
            logWarning("Login: no save file and no good copy of it for player " + guest.playerId +
                       "; a new record is made for the same id");
            startNewRecord();
        } else if (!saved) {
            logWarning("Login: the record of player " + guest.playerId +
                       " cannot be read; he plays on from a new record kept in memory");
            startNewRecord();
        }
        const StringDictionary* data = me.record.localData().get();
        if (data && data->contains(MyPlayerData::PlayerName)) {
            guest.playerName = me.record.getPlayerName();
        } else {
            guest.playerName = newGuestName(device.random());
            update.set(MyPlayerData::PlayerName, guest.playerName);
            me.shownName = guest.playerName;
            logWarning("Login: the record has no player name; the player is now " + guest.playerName);
        }
    } else {
        guest.playerName = newGuestName(device.random());
        update.set(MyPlayerData::PlayerName, guest.playerName);
        me.shownName = guest.playerName;
        guest.playerId = newGuid(device.random());
        prefs.setString(idKey, guest.playerId);
        startNewRecord();
    }

    // Made once, after the user id it proves: an id from before secrets
    // existed gets one now and is bound to it at its next connection.
    const std::string secretKey = prefKey(PreferenceKeys::IdentitySecret);
    if (!prefs.hasKey(secretKey) || prefs.getString(secretKey).empty())
        prefs.setString(secretKey, newIdentitySecret(device.random()));
    guest.identitySecret = prefs.getString(secretKey);

    update.set(MyPlayerData::LoggedTypeKey, kGuest);
    me.record.updateUserData(update);
    prefs.setString(prefKey(PreferenceKeys::LoggedType), kGuest);
    prefs.save();
    return guest;
}

void reloadPlayerRecord() {
    LocalPlayer& me = LocalPlayer::current();
    std::shared_ptr<StringDictionary> data = me.record.localData();
    std::string inMemoryOnly = me.record.inMemoryOnly();
    // Files the login found unreadable are not read again: the record in
    // memory is the player's record for this session.
    if (inMemoryOnly.empty()) {
        RecordFiles files = readSaveFile();
        if (files.loaded) {
            data = std::make_shared<StringDictionary>(std::move(files.loaded->record));
        } else {
            // The login has just written the record; if it cannot be read back,
            // the copy in memory is the best there is.
            logWarning("The player record could not be read back; the copy in memory is used");
        }
        if (!files.safeToWrite) inMemoryOnly = files.whyNotSafe;
    }
    if (!data) data = std::make_shared<StringDictionary>();
    me.record = MyPlayerData(std::move(data), true);
    me.record.keepInMemoryOnly(std::move(inMemoryOnly));
    me.wallet.recordReplaced();  // observers show the balances just read
}

}  // namespace parvanta
