/*
 * Builds and classifies avatar keys and sells the pro avatar pack. Ownership is looked up in the
 * preferences first and then in the player record, and a non-zero number in either is enough. A
 * purchase hands the pack's mark to the wallet along with the price, and marks the preferences
 * only after the payment went through.
 */
#include "player/avatar_keys.h"

#include "platform/log.h"
#include "player/static_strings.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

const std::string kPackKey(StaticStrings::ProAvatarPack);

}  // namespace

std::string basicAvatarKey(int number) { return "bs" + std::to_string(number); }

std::string proAvatarKey(int number) { return std::to_string(number); }

bool keyNeedsProAvatarPack(const std::string& key) { return key.find("bs") == std::string::npos; }

bool ProAvatarPack::owned() const {
    if (prefs_.getInt(kPackKey) != 0) return true;
    const auto& data = record_.localData();
    const std::string* stored = data ? data->get(kPackKey) : nullptr;
    // An absent record, an absent key and text that parseInt rejects all count as not owned.
    const std::optional<int> value = stored ? parseInt(*stored) : std::nullopt;
    return value && *value != 0;
}

ProAvatarPack::Unlock ProAvatarPack::unlock() {
    if (owned()) return Unlock::AlreadyOwned;
    StringDictionary alsoSet;
    alsoSet.set(kPackKey, "1");
    if (!wallet_.pay(Currency::Diamonds, StaticStrings::proAvatrPckDiamonds, alsoSet)) {
        logInfo("Pro avatar pack: " + std::to_string(wallet_.diamonds()) + " diamonds do not cover " +
                std::to_string(StaticStrings::proAvatrPckDiamonds));
        return Unlock::ShortOfDiamonds;
    }
    prefs_.setInt(kPackKey, 1);
    logInfo("Pro avatar pack unlocked");
    return Unlock::Unlocked;
}

}  // namespace parvanta
