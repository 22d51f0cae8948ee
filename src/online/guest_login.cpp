#include "online/guest_login.h"

#include <memory>

#include "online/guest_identity.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/local_player.h"
#include "player/progress_notice.h"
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
    noticeProgressNotSaved(files.whyNotSafe);
}

void startNewRecord(LocalPlayer& me) {
    // A new guest starts from the initial values, the first avatar among them
    // (saved with the rest of the login).
    me.record.mergeUserData(MyPlayerData::initialUserData());
    me.setAvatarProperty("bs0");
}

bool isSecretText(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string textIn(const StringDictionary* record, const std::string& key) {
    const std::string* value = record ? record->get(key) : nullptr;
    return value ? *value : std::string();
}

struct Identity {
    std::string id;
    std::string secret;
};

// The user id and its secret. The preferences' id holds while it is there;
// an id the preferences lost (the file gone, emptied, cut short, unreadable)
// comes back from the record, which keeps a copy of both, so the player is
// the same player to the service. Only when neither has one (a first start,
// or a record from before it kept them) is a new id made.
Identity chooseIdentity(const Prefs& prefs, const StringDictionary* record, RandomSource& random) {
    const Identity inRecord{textIn(record, MyPlayerData::UserIdKey), textIn(record, MyPlayerData::IdentitySecretKey)};
    const bool recordHasId = isGuidText(inRecord.id);
    Identity chosen{prefs.getString(prefKey(PreferenceKeys::UniqueIdentifier)),
                    prefs.getString(prefKey(PreferenceKeys::IdentitySecret))};
    // This client only ever makes GUIDs: a preference that is not one beside
    // a record that holds one is what is left of a damaged file.
    if (chosen.id.empty() || (!isGuidText(chosen.id) && recordHasId)) {
        if (recordHasId) {
            logWarning("Login: the preferences hold no usable user id; player " + inRecord.id +
                       " is taken back from the record and the preferences are mended");
            chosen = {inRecord.id, ""};
        } else {
            chosen = {newGuid(random), ""};
            if (record)
                logWarning("Login: the preferences hold no user id and the record none (it was saved by an older "
                           "build); the record is kept, under the new user id " + chosen.id);
        }
    }
    // A secret goes with its id only: an id from before secrets existed gets
    // one now and is bound to it at its next connection.
    if (!isSecretText(chosen.secret))
        chosen.secret = inRecord.id == chosen.id && isSecretText(inRecord.secret) ? inRecord.secret
                                                                                   : newIdentitySecret(random);
    return chosen;
}

// The record to play on: the one read, or a new one where none reads (a
// first start, or progress gone for good).
void settleRecord(LocalPlayer& me, const RecordFiles& files, bool returning, const std::string& id) {
    if (files.loaded) {
        if (files.loaded->recovered) logWarning("Login: the save file was damaged or missing; the last good copy was restored");
        return;
    }
    if (!returning) {
        startNewRecord(me);
        return;
    }
    if (files.safeToWrite) {
        // A returning player whose progress is gone for good: he keeps his
        // user id and starts again from a new record.
        logWarning("Login: no save file and no good copy of it for player " + id + "; a new record is made for the same id");
    } else {
        logWarning("Login: the record of player " + id + " cannot be read; he plays on from a new record kept in memory");
    }
    startNewRecord(me);
}

// The record's name, or a new guest name where it has none.
std::string settleName(LocalPlayer& me, bool freshRecord, StringDictionary& update, RandomSource& random) {
    const StringDictionary* data = me.record.localData().get();
    if (data && data->contains(MyPlayerData::PlayerName)) return me.record.getPlayerName();
    const std::string name = newGuestName(random);
    update.set(MyPlayerData::PlayerName, name);
    me.shownName = name;
    if (!freshRecord) logWarning("Login: the record has no player name; the player is now " + name);
    return name;
}

}  // namespace

GuestIdentity logInAsGuest(LocalPlayer& me) {
    GuestIdentity guest;
    Device& device = Device::current();
    Prefs& prefs = device.prefs();

    // The record is read first and, when it reads, kept whatever the
    // preferences say: they are mended from it, never the other way round.
    // What the login changes in it is saved once, at the end: each save
    // writes the record and its spare copy and reads the record back (in a
    // browser, journal entries and database transactions on the way to the
    // first menu).
    const RecordFiles files = readSaveFile();
    keepFilesIfUnsafe(files, me.record);
    if (files.loaded) me.record.mergeUserData(files.loaded->record);
    const bool returning = files.loaded || prefs.hasKey(prefKey(PreferenceKeys::UniqueIdentifier));

    const Identity identity =
        chooseIdentity(prefs, files.loaded ? &files.loaded->record : nullptr, device.random());
    guest.playerId = identity.id;
    guest.identitySecret = identity.secret;
    settleRecord(me, files, returning, guest.playerId);

    StringDictionary update;
    guest.playerName = settleName(me, !returning, update, device.random());
    update.set(MyPlayerData::UserIdKey, guest.playerId);
    update.set(MyPlayerData::IdentitySecretKey, guest.identitySecret);
    update.set(MyPlayerData::LoggedTypeKey, kGuest);
    me.record.updateUserData(update);

    prefs.setString(prefKey(PreferenceKeys::UniqueIdentifier), guest.playerId);
    prefs.setString(prefKey(PreferenceKeys::IdentitySecret), guest.identitySecret);
    prefs.setString(prefKey(PreferenceKeys::LoggedType), kGuest);
    prefs.save();
    return guest;
}

void reloadPlayerRecord(LocalPlayer& me) {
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
    me.adoptRecord(std::move(data));
    me.record.keepInMemoryOnly(std::move(inMemoryOnly));
    me.wallet.recordReplaced();  // observers show the balances just read
}

}  // namespace parvanta
