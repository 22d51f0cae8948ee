// Credits and debits of the two currencies. The record is the only copy of a
// balance: each change is saved at once, then the labels that show it follow.
#include <cstdint>
#include <limits>

#include "online/connection_manager.h"
#include "platform/log.h"
#include "player/amount_format.h"
#include "player/game_manager.h"

namespace parvanta {
namespace {

// Money is 32-bit; a sum beyond that is held at the limit rather than
// wrapped round to the other sign.
int addClamped(int balance, int count, const char* currency) {
    const long long sum = static_cast<long long>(balance) + count;
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    if (sum > kMax || sum < kMin) {
        logWarning(std::string(currency) + " would leave the 32-bit range; it is held at the limit");
        return static_cast<int>(sum > kMax ? kMax : kMin);
    }
    return static_cast<int>(sum);
}

// Saves the new balance under `key`, then shows it on the store label and
// then on the menu-bar label; returns it.
int changeBalance(const std::string& key, int balance, int count, Element* shopLabel, Element* menuLabel) {
    const int updated = addClamped(balance, count, key.c_str());
    GameManager::Instance().myPlayerData.UpdateUserData_local(StringDictionary{{key, std::to_string(updated)}});
    for (Element* label : {shopLabel, menuLabel})
        if (label) label->text = formatFull(updated);
    return updated;
}

}  // namespace

void connectionManager::addCoinsRequest(int count) {
    GameManager& gm = GameManager::Instance();
    const int coins = changeBalance(MyPlayerData::CoinsKey, gm.myPlayerData.GetCoins(), count, gm.coinsTextShop,
                                    gm.coinsTextMenu);
    reportCoinsToLeaderboard(coins);
}

void connectionManager::addDiamondsRequest(int count) {
    GameManager& gm = GameManager::Instance();
    changeBalance(MyPlayerData::DiamondsKey, gm.myPlayerData.GetDiamonds(), count, gm.diamondsTextShop,
                  gm.diamondsTextMenu);
}

void connectionManager::reportCoinsToLeaderboard(int) {
    // The coin balance is the leaderboard score; the games-service client
    // that carries it arrives with the leaderboard.
}

}  // namespace parvanta
