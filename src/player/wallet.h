// The local player's two balances, coins and diamonds. The player record is
// the only copy of a balance: a change is saved first (with whatever else
// must change in the same write, such as a match's statistics), then every
// observer hears the new balances, so that a label can never show a balance
// the record does not hold.
#pragma once

#include <functional>
#include <vector>

#include "player/my_player_data.h"
#include "player/string_dictionary.h"

namespace parvanta {

enum class Currency { Coins, Diamonds };

class Wallet {
public:
    using Observer = std::function<void(int coins, int diamonds)>;

    explicit Wallet(MyPlayerData& record) : record_(&record) {}

    int coins() const { return record_->getCoins(); }
    int diamonds() const { return record_->getDiamonds(); }
    int balance(Currency currency) const { return currency == Currency::Coins ? coins() : diamonds(); }

    // Adds `count` (negative: takes), held within the record's 32-bit range,
    // and saves it together with `alsoSet` in one write. Returns the new
    // balance. The change holds in memory even when the save fails (the
    // record logs that; the next change writes again).
    int change(Currency currency, long long count, const StringDictionary& alsoSet = {});
    // Whether the last change reached the save file (a grant that must not
    // be repeated waits for it before telling the store it is done).
    bool lastChangeSaved() const { return lastChangeSaved_; }

    // The one payment every screen that charges goes through: takes `price`
    // (with `alsoSet` in the same write) when the balance covers it, and
    // otherwise changes nothing and returns false, so that no balance can go
    // below zero by a payment. A negative price is refused as well.
    bool pay(Currency currency, long long price, const StringDictionary& alsoSet = {});
    bool covers(Currency currency, long long price) const { return price >= 0 && balance(currency) >= price; }

    // Calls `observer` with the balances now and after every change; the
    // returned id stops it (forget). An observer must be forgotten before it
    // goes.
    int observe(Observer observer);
    void forget(int id);

    // The record's contents were replaced in place (a login read the save
    // file): observers hear the balances it holds now.
    void recordReplaced() { tell(); }

private:
    void tell();

    MyPlayerData* record_;
    struct Watch {
        int id;
        Observer observer;
    };
    std::vector<Watch> watches_;
    int nextId_ = 1;
    bool lastChangeSaved_ = false;
};

}  // namespace parvanta
