// The store transactions whose grant the player record holds, kept in the
// record itself under "GrantedPurchases" (ids joined by ","), so that a grant
// and the note that it was made are one save: a purchase the store delivers
// again (its finish was lost when the page closed) is recognised and
// granted once, never twice. Only the latest ids are kept: the store
// delivers again only transactions the game has not finished, and the game
// finishes each right after its grant's save, so the few still open at a
// time are always among them.
#pragma once

#include <optional>
#include <string>

#include "player/my_player_data.h"

namespace parvanta {

class PurchaseJournal {
public:
    static inline const std::string Key = "GrantedPurchases";
    static constexpr std::size_t kKept = 64;
    static constexpr std::size_t kMaxIdLength = 100;

    // Whether a transaction id can be kept in the journal: 1 to 100 letters,
    // digits and ". _ : -". A store whose ids are anything else is refused.
    static bool validId(const std::string& transactionId);

    static bool granted(const MyPlayerData& record, const std::string& transactionId);
    // The journal's new value with `transactionId` added (the oldest id goes
    // once kKept are kept), for the grant's write.
    static std::string with(const MyPlayerData& record, const std::string& transactionId);
};

}  // namespace parvanta
