/*
 * Carries purchases from the device's service to the player's record. Each frame update() polls
 * the service; completed purchases go into a queue that is emptied only while a menu exists, and
 * other events are handled at once. A completed purchase is then either marked as owned,
 * recognised in the journal as already granted, or granted and saved. The service is told to
 * finish a transaction only after its effect is stored, and the buttons are refreshed whenever
 * prices or ownership may have changed.
 */
#include "ui/store_purchases.h"

#include <algorithm>

#include "platform/log.h"
#include "player/amount_format.h"
#include "player/bounded_sum.h"
#include "player/local_player.h"
#include "player/purchase_journal.h"
#include "player/static_strings.h"
#include "ui/buy_item_control.h"
#include "ui/init_menu_script.h"

namespace parvanta {
namespace {

std::string adsFreeKey() { return std::string(PreferenceKeys::ADFree); }

bool adsFreeOwned() { return Device::current().prefs().getInt(adsFreeKey()) == 1; }

// What a product gives, as the success dialog says it.
std::string grantText(const StoreProduct& product) {
    std::vector<std::string> parts;
    if (product.coins) parts.push_back(formatGrouped(static_cast<int>(product.coins)) + " coins");
    if (product.diamonds) parts.push_back(formatGrouped(static_cast<int>(product.diamonds)) + " diamonds");
    if (product.adsFree) parts.push_back("no more ads");
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Three parts read "5 coins, 2 diamonds and no more ads": the second part is preceded by a
        // comma, the last by "and". With two parts only the "and" is used.
        if (i) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

std::string failureText(PurchaseFailure failure) {
    switch (failure) {
        case PurchaseFailure::Cancelled: return "The purchase was cancelled. Nothing was bought.";
        case PurchaseFailure::Declined: return "The payment was declined. Nothing was bought.";
        case PurchaseFailure::Unavailable: return "This product cannot be bought just now. Nothing was bought.";
        // Leaves the switch for the general sentence below it.
        case PurchaseFailure::Other: break;
    }
    return "The purchase did not go through. Nothing was bought.";
}

}  // namespace

std::vector<ProductDefinition> StorePurchases::catalogue() {
    std::vector<ProductDefinition> products;
    for (const StoreProduct& product : kStoreProducts)
        products.push_back({std::string(product.id),
                            product.consumable ? ProductKind::Consumable : ProductKind::NonConsumable});
    return products;
}

// Publishes itself in StoreLink before looking for the service, so that the store object can be
// found even on a device that sells nothing.
void StorePurchases::awake() {
    engine().dontDestroyOnLoad(element());
    StoreLink::current().purchases = this;
    service_ = Device::current().find<PurchaseService>();
    if (!service_) {
        logWarning("IAP Initizalization FAILED!! this device has no purchase service; the store sells nothing");
        return;
    }
    service_->initialise(catalogue());
}

void StorePurchases::onDestroy() {
    // Clears the link only if it still points here, so that a store object which has since taken
    // it over is not unlinked.
    if (StoreLink::current().purchases == this) StoreLink::current().purchases = nullptr;
}

void StorePurchases::update(double) {
    if (service_)
        for (PurchaseEvent& event : service_->poll()) handle(event);
    const bool menuThere = MenuLink::current().menu != nullptr;
    // Acts only in the frame in which a menu appears, not in each frame it is there. If one menu
    // replaces another between two updates, no appearance is seen.
    if (menuThere && !menuWasThere_) applyOwned();
    menuWasThere_ = menuThere;
    if (!menuThere) return;
    while (!waiting_.empty()) {
        // Taken out of the queue before it is processed, so each delivery is handled once even if
        // completed() returns early.
        const PurchaseEvent event = std::move(waiting_.front());
        waiting_.pop_front();
        completed(event.purchase);
    }
}

// Asks for an immediate update only when a purchase is waiting and a menu is there to receive it.
// Without a menu, waking would achieve nothing, as update() leaves the queue alone.
double StorePurchases::nextWakeIn() const { return waiting_.empty() || !MenuLink::current().menu ? kNever : 0; }

void StorePurchases::handle(const PurchaseEvent& event) {
    switch (event.kind) {
        case PurchaseEvent::Kind::Initialised: initialisedWith(event.offers); break;
        case PurchaseEvent::Kind::InitialisationFailed:
            logWarning("IAP Initizalization FAILED!! " + event.reason);
            break;
        // Only queued here; the grant needs the player's record and the menu's dialogs. A failure
        // has nothing to grant and is reported at once, which without a menu means only in the
        // log.
        case PurchaseEvent::Kind::Completed: waiting_.push_back(event); break;
        case PurchaseEvent::Kind::Failed: failed(event); break;
    }
}

void StorePurchases::initialisedWith(const std::vector<ProductOffer>& offers) {
    initialised_ = true;
    // Starting from an empty map means that a repeated initialisation also drops products no
    // longer offered.
    prices_.clear();
    for (const ProductOffer& offer : offers) {
        if (!storeProductById(offer.id) || offer.price.empty()) {
            logWarning("Store: the offer \"" + offer.id + "\" names no product of this game or has no price; skipped");
            continue;
        }
        prices_[offer.id] = offer.price;
    }
    logInfo("IAP Initizalization complete!! " + std::to_string(prices_.size()) + " products on sale");
    refreshButtons();
}

void StorePurchases::onPurchaseClicked(int index) {
    const StoreProduct* product = storeProductAt(index);
    if (!product) {
        logWarning("Store: there is no product " + std::to_string(index) + "; nothing is bought");
        return;
    }
    // The service's answer arrives later as an event from poll(), so nothing is granted here.
    if (!initialised_ || !service_) {
        logWarning("Store: not initialised; " + std::string(product->id) + " cannot be bought yet");
        return;
    }
    service_->purchase(std::string(product->id));
}

// An empty label also tells canBuy() that the product is not on sale. A bundle priced "4.99" gives
// "ONLY 4.99".
std::string StorePurchases::priceLabel(int index) const {
    const StoreProduct* product = storeProductAt(index);
    if (!product || !initialised_) return {};
    const auto price = prices_.find(std::string(product->id));
    if (price == prices_.end()) return {};
    return (product->bundle() ? kBundlePricePrefix : "") + price->second;
}

bool StorePurchases::canBuy(int index) const {
    if (priceLabel(index).empty()) return false;
    return index != kAdsFreeProduct || !adsFreeOwned();
}

// The order of the checks matters: unknown products first, then ownership, which needs no journal,
// then the journal checks that keep a consumable from being granted twice.
void StorePurchases::completed(const CompletedPurchase& purchase) {
    const StoreProduct* product = storeProductById(purchase.productId);
    // Left unfinished: the store refunds a purchase the game never finishes.
    if (!product) {
        logWarning("Store: a completed purchase of \"" + purchase.productId +
                   "\", which this game does not sell, grants nothing and stays unfinished");
        // Restored purchases are delivered without the player having just bought anything, so no
        // dialog is shown for them.
        if (purchase.origin != PurchaseOrigin::Restored)
            showOutcome(false, "This purchase is not one the game sells. Nothing was granted.");
        return;
    }
    // Owning it is all there is to it: the preference is set again however
    // often the store says so, and a new record gets it back the same way.
    if (!product->consumable) {
        // Remembered so that applyOwned() can set the preference again for another player. This
        // branch treats every non-consumable as remove ads; one of another kind would need its own
        // handling.
        owned_.insert(purchase.productId);
        markAdsFree();
        service_->finish(purchase.transactionId);
        logInfo("Store: " + purchase.productId + " is owned; ads are off");
        if (purchase.origin != PurchaseOrigin::Restored) showOutcome(true, "Purchase complete: " + grantText(*product) + ".");
        refreshButtons();
        return;
    }
    // Checked before anything is granted: with an id the journal cannot keep, a second delivery
    // could not be recognised and would pay again.
    if (!PurchaseJournal::validId(purchase.transactionId)) {
        logWarning("Store: a purchase of " + purchase.productId + " came with the transaction id \"" +
                   purchase.transactionId + "\", which cannot be kept; nothing is granted");
        showOutcome(false, "The purchase could not be recorded. Nothing was granted.");
        return;
    }
    if (PurchaseJournal::granted(me_.record, purchase.transactionId)) {
        logInfo("Store: " + purchase.transactionId + " (" + purchase.productId + ") was granted before; finished");
        // The earlier grant was saved but the store still delivers the purchase, so only the
        // finish is repeated.
        service_->finish(purchase.transactionId);
        return;
    }
    grant(*product, purchase);
}

void StorePurchases::grant(const StoreProduct& product, const CompletedPurchase& purchase) {
    // The preference first: setting it again is harmless, so a grant cut
    // short after it and delivered again sets it once.
    if (product.adsFree) markAdsFree();
    // These entries travel with the coin change below, so the journal id and the new diamond total
    // are saved in the same step as the coins. Saved separately, an interruption could leave a
    // grant without its id, to be paid again on the next delivery.
    StringDictionary alsoSet{{PurchaseJournal::Key, PurchaseJournal::with(me_.record, purchase.transactionId)}};
    if (product.diamonds)
        alsoSet.set(MyPlayerData::DiamondsKey,
                    std::to_string(boundedSum(me_.wallet.diamonds(), product.diamonds, MyPlayerData::DiamondsKey)));
    me_.wallet.change(Currency::Coins, product.coins, alsoSet);
    // Finishing an unsaved grant would stop the store from delivering it again, and the player
    // would lose it.
    if (!me_.wallet.lastChangeSaved()) {
        logWarning("Store: the grant of " + purchase.transactionId +
                   " was not saved; the transaction stays open for the store to deliver again");
    } else {
        service_->finish(purchase.transactionId);
    }
    logInfo("Store: granted " + std::string(product.id) + " (" + purchase.transactionId + ")");
    showOutcome(true, "Purchase complete: " + grantText(product) + ".");
    refreshButtons();
}

// Works without a menu too: the preference is what counts, and the button is only switched off if
// it is on screen.
void StorePurchases::markAdsFree() {
    Device::current().prefs().setInt(adsFreeKey(), 1);
    if (InitMenuScript* menu = MenuLink::current().menu)
        if (menu->AdsFreeBtn) menu->AdsFreeBtn->interactable = false;
}

void StorePurchases::applyOwned() {
    // The set holds what this object has heard from the store since it was created, while the
    // preference belongs to the current player. Only when the two differ is there something to do.
    if (owned_.empty() || adsFreeOwned()) return;
    logInfo("Store: this store account owns remove ads; ads are off for this player too");
    markAdsFree();
}

void StorePurchases::failed(const PurchaseEvent& event) {
    logWarning("IAP purchase FAILED!! " + event.productId + ": " + event.reason);
    showOutcome(false, failureText(event.failure));
}

void StorePurchases::showOutcome(bool success, const std::string& message) {
    InitMenuScript* menu = MenuLink::current().menu;
    if (!menu) return;
    Element* shown = success ? menu->dialogPurchaseSuccess : menu->dialogPurchaseFailed;
    Element* other = success ? menu->dialogPurchaseFailed : menu->dialogPurchaseSuccess;
    // The opposite dialog is hidden first, so that a success and a failure are never shown
    // together, even if the dialog to show is missing.
    if (other) other->setActive(false);
    if (!shown) return;
    shown->text = message;
    shown->label = message;
    shown->setActive(true);
}

void StorePurchases::attach(BuyItemControl& button) {
    // A button attached twice is kept once, so a single detach is enough.
    if (std::find(buttons_.begin(), buttons_.end(), &button) == buttons_.end()) buttons_.push_back(&button);
}

// The list holds plain pointers, so a button must be detached before it is destroyed, or the next
// refresh would use it after its end.
void StorePurchases::detach(BuyItemControl& button) { std::erase(buttons_, &button); }

void StorePurchases::refreshButtons() {
    // A button's refresh must not attach or detach buttons, since that would change the list
    // during this loop.
    for (BuyItemControl* button : buttons_) button->refresh();
}

}  // namespace parvanta
