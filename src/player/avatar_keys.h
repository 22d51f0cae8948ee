// The avatar keys a player can choose and what owning them takes. A key is
// the text of the record's "AvatarIndex" (and of the service property of the
// same name): "bs" and a basic avatar's number, free to everyone; a pro
// avatar's number in decimal; or "fb", the picture of a social login. Every
// key but a basic one is owned only with the pro avatar pack. What picture
// a key shows is MyPlayerData::getAvatarSprite.
#pragma once

#include <string>

#include "platform/prefs.h"
#include "player/my_player_data.h"
#include "player/wallet.h"

namespace parvanta {

// The basic avatars the profile offers (the picture table holds more, which
// other players' keys may name).
inline constexpr int kBasicAvatarChoices = 5;

std::string basicAvatarKey(int number);
std::string proAvatarKey(int number);

// Whether choosing `key` takes the pro avatar pack: every key that is not a
// basic avatar's.
bool keyNeedsProAvatarPack(const std::string& key);

// The pro avatar pack, bought once with diamonds. The purchase is written in
// the record together with the diamonds it took (one save: a pack is never
// paid for and lost), and in the preferences, where earlier versions of the
// game kept it; either one owns it.
class ProAvatarPack {
public:
    ProAvatarPack(Wallet& wallet, MyPlayerData& record, Prefs& prefs) : wallet_(wallet), record_(record), prefs_(prefs) {}

    bool owned() const;

    enum class Unlock { AlreadyOwned, Unlocked, ShortOfDiamonds };
    // Takes the price in diamonds and owns the pack, or (already owned, or
    // the diamonds do not cover the price) changes nothing.
    Unlock unlock();

private:
    Wallet& wallet_;
    MyPlayerData& record_;
    Prefs& prefs_;
};

}  // namespace parvanta
