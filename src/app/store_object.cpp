/*
 * Makes the store element on the first call; later calls find it by name and return.
 */
#include "app/store_object.h"

#include "player/local_player.h"
#include "ui/store_purchases.h"

namespace parvanta {

void keepStoreObject(Engine& engine) {
    if (engine.find(StorePurchases::kObjectName)) return;
    engine.create(StorePurchases::kObjectName).add<StorePurchases>(LocalPlayer::current());
}

}  // namespace parvanta
