// Every statement the social services run, prepared once on the store
// thread from fixed text.
#pragma once

#include "store_database.h"

namespace parvanta::server {

struct StoreStatements {
    explicit StoreStatements(const StoreDatabase& db);

    StoreStatement saveNick;
    StoreStatement addFriendship;
    StoreStatement removeFriendship;
    StoreStatement allNicks;
    StoreStatement allFriendships;
    StoreStatement addUsage;
    StoreStatement usageDays;
    StoreStatement usageOn;
    StoreStatement saveScore;
    StoreStatement allScores;
};

}  // namespace parvanta::server
