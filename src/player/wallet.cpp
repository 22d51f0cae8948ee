/*
 * Changes balances in the player record and passes the result on to observers. pay checks the
 * price and hands over to change, which bounds the sum, writes the record and then calls tell.
 * Since tell reads the balances back from the record, it has to come after the write.
 */
#include "player/wallet.h"

#include <algorithm>
#include <string>

#include "player/bounded_sum.h"

namespace parvanta {

int Wallet::change(Currency currency, long long count, const StringDictionary& alsoSet) {
    const std::string& key = currency == Currency::Coins ? MyPlayerData::CoinsKey : MyPlayerData::DiamondsKey;
    const int updated = boundedSum(balance(currency), count, key);
    StringDictionary write = alsoSet;
    write.set(key, std::to_string(updated));
    lastChangeSaved_ = record_->updateUserData(write);
    tell();
    return updated;
}

bool Wallet::pay(Currency currency, long long price, const StringDictionary& alsoSet) {
    // With 50 coins a price of 60 returns false before anything is written, while a price of 50
    // leaves 0. True means the balance was taken, not that the save succeeded; lastChangeSaved
    // tells that.
    if (!covers(currency, price)) return false;
    change(currency, -price, alsoSet);
    return true;
}

int Wallet::observe(Observer observer) {
    // Ids start at 1 and only count up, so a forgotten id is not handed to a later observer.
    const int id = nextId_++;
    watches_.push_back(Watch{id, std::move(observer)});
    watches_.back().observer(coins(), diamonds());
    return id;
}

void Wallet::forget(int id) {
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(), [id](const Watch& w) { return w.id == id; }),
                   watches_.end());
}

void Wallet::tell() {
    // By id, on a copy of the ids: an observer may forget itself or another
    // while it is told, and a forgotten one is not called.
    std::vector<int> ids;
    for (const auto& watch : watches_) ids.push_back(watch.id);
    const int c = coins();
    const int d = diamonds();
    for (int id : ids) {
        const auto it = std::find_if(watches_.begin(), watches_.end(), [id](const Watch& w) { return w.id == id; });
        if (it != watches_.end()) {
            // The copy keeps the function alive during its own call, even if it forgets itself and
            // its entry is erased.
            const Observer observer = it->observer;
            observer(c, d);
        }
    }
}

}  // namespace parvanta
