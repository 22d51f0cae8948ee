// Credits and debits of the two currencies. The record is the only copy of a
// balance: each change is saved at once, then the labels that show it follow.
#include "online/online_session.h"
#include "player/amount_format.h"
#include "player/bounded_sum.h"
#include "player/game_manager.h"

namespace parvanta {
namespace {

// Saves the new balance under `key`, then shows it on the store label and
// then on the menu-bar label; returns it.
int changeBalance(const std::string& key, int balance, int count, Element* shopLabel, Element* menuLabel) {
    const int updated = boundedSum(balance, count, key);
    GameManager::Instance().myPlayerData.UpdateUserData_local(StringDictionary{{key, std::to_string(updated)}});
    for (Element* label : {shopLabel, menuLabel})
        if (label) label->text = formatFull(updated);
    return updated;
}

}  // namespace

void OnlineSession::addCoinsRequest(int count) {
    GameManager& gm = GameManager::Instance();
    const int coins = changeBalance(MyPlayerData::CoinsKey, gm.myPlayerData.GetCoins(), count, gm.coinsTextShop,
                                    gm.coinsTextMenu);
    reportCoinsToLeaderboard(coins);
}

void OnlineSession::addDiamondsRequest(int count) {
    GameManager& gm = GameManager::Instance();
    changeBalance(MyPlayerData::DiamondsKey, gm.myPlayerData.GetDiamonds(), count, gm.diamondsTextShop,
                  gm.diamondsTextMenu);
}

void OnlineSession::reportCoinsToLeaderboard(int) {
    // The coin balance is the leaderboard score; the games-service client
    // that carries it arrives with the leaderboard.
}

}  // namespace parvanta
