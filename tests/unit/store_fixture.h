// A headless phone whose store is a HeadlessPurchaseService over a shared
// store account (the store's memory of the player), with the whole app: a
// phone restarted over the same data folder and account meets the store
// as it left it. Every product is on sale at a price of its own.
#pragma once

#include <memory>
#include <string>

#include "app/menu_scene.h"
#include "platform/headless_purchase_service.h"
#include "player/serializer.h"
#include "player/store_products.h"
#include "unit/connection_fixture.h"

namespace parvanta::storetest {

inline std::string priceOf(const StoreProduct& product) { return "$" + std::to_string(product.index) + ".99"; }

inline std::shared_ptr<StoreAccount> accountSellingEverything() {
    auto account = std::make_shared<StoreAccount>();
    for (const StoreProduct& product : kStoreProducts) account->prices[std::string(product.id)] = priceOf(product);
    return account;
}

class StorePhone : public appdev::HeadlessPhone {
public:
    explicit StorePhone(std::shared_ptr<StoreAccount> account = accountSellingEverything(),
                        const std::string& dataFolder = {})
        : HeadlessPhone(appdev::deviceOptions(dataFolder)) {
        device.install<RealtimeClient>(std::make_shared<OfflineRealtimeClient>());
        device.install<Reachability>(std::make_shared<HeadlessReachability>(false));
        store = &static_cast<HeadlessPurchaseService&>(
            device.install<PurchaseService>(std::make_shared<HeadlessPurchaseService>(std::move(account))));
        installApp(device);
    }

    // The store window open on the tab that sells the product.
    bool openStoreAt(int index) {
        const int tab = kStoreProducts[static_cast<std::size_t>(index)].tab();
        return tap(names::menu::kStoreButton) && tap(names::menu::kStoreTab + std::to_string(tab));
    }
    bool buy(int index) { return openStoreAt(index) && tap(names::menu::buyItemButton(index)); }
    bool tap(const std::string& name) {
        Element* element = find(name);
        return element && element->click();
    }
    int coins() { return localPlayer().record.getCoins(); }
    int diamonds() { return localPlayer().record.getDiamonds(); }
    bool adsFree() { return device.prefs().getInt("ADFree") == 1; }
    std::string savedValue(const std::string& key) {
        const auto saved = Serializer::Load(device.storage(), MyPlayerData::SaveFileName);
        const std::string* value = saved ? saved->record.get(key) : nullptr;
        return value ? *value : "(none)";
    }

    HeadlessPurchaseService* store = nullptr;
};

}  // namespace parvanta::storetest
