// The store's purchase side: one long-lived object, created with the first
// scene and kept across scenes. It registers the twenty products with the
// device's purchase service, starts the purchases the store's buttons ask
// for, and grants what a completed purchase buys.
//
// A grant and its record change are one save: the coins, the diamonds and
// the transaction's id in the record's purchase journal are written
// together (through the wallet), and only after that save is the store told
// the transaction is finished. A purchase the store delivers again (the page
// closed before the finish reached it) whose id the journal holds is only
// finished. A purchase the save did not reach stays unfinished, so that the
// store delivers it again at the next start.
//
// Purchases are granted while the menu is there (the login has loaded the
// player's record by then, and the menu holds the dialogs that say how a
// purchase went); what the store delivers before waits for it. What the
// store says the player owns (remove ads) is applied again each time a menu
// comes, so a new player on the same store account (Switch user) has it
// too.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/device.h"
#include "platform/purchase_service.h"
#include "player/store_products.h"

namespace parvanta {

class BuyItemControl;
class InitMenuScript;
class LocalPlayer;

class StorePurchases : public Behaviour {
public:
    static constexpr const char* kObjectName = "StorePurchases";
    static constexpr const char* kBundlePricePrefix = "ONLY ";

    explicit StorePurchases(LocalPlayer& me) : me_(me) {}

    // The twenty products as the store registers them (the first, remove
    // ads, non-consumable).
    static std::vector<ProductDefinition> catalogue();

    void awake() override;
    void update(double dt) override;
    void onDestroy() override;
    double nextWakeIn() const override;

    bool initialised() const { return initialised_; }
    // Starts the purchase of the product at that button index (0 to 19)
    // once the store is initialised; otherwise nothing (logged).
    void onPurchaseClicked(int index);
    // The button's price label: the store's price, "ONLY " before the
    // bundles' (indexes 1 to 3); empty while the store is not initialised
    // or does not sell the product.
    std::string priceLabel(int index) const;
    // On sale, and not the remove-ads product once ads are removed.
    bool canBuy(int index) const;

    void attach(BuyItemControl& button);
    void detach(BuyItemControl& button);

private:
    void handle(const PurchaseEvent& event);
    void initialisedWith(const std::vector<ProductOffer>& offers);
    void completed(const CompletedPurchase& purchase);
    void grant(const StoreProduct& product, const CompletedPurchase& purchase);
    void failed(const PurchaseEvent& event);
    void markAdsFree();
    void showOutcome(bool success, const std::string& message);
    void refreshButtons();
    void applyOwned();

    LocalPlayer& me_;
    PurchaseService* service_ = nullptr;
    bool initialised_ = false;
    std::map<std::string, std::string> prices_;  // product id -> the store's price text
    std::deque<PurchaseEvent> waiting_;          // completed purchases held until the menu is there
    std::vector<BuyItemControl*> buttons_;
    std::set<std::string> owned_;  // non-consumables the store says are the player's
    bool menuWasThere_ = false;  // in the last frame: a menu that comes applies what is owned
};

// The device's store object while it exists (set and cleared by itself).
struct StoreLink {
    StorePurchases* purchases = nullptr;
    static StoreLink& current() { return Device::current().state<StoreLink>(); }
};

}  // namespace parvanta
