/*
 * Ties a purchase button to the current StorePurchases: it attaches on awake, detaches on
 * destruction, and asks again for price and availability at each refresh. The store is looked up
 * anew each time and may be missing.
 */
#include "ui/buy_item_control.h"

#include "ui/store_purchases.h"

namespace parvanta {

void BuyItemControl::awake() {
    if (StorePurchases* store = StoreLink::current().purchases) store->attach(*this);
    refresh();
}

void BuyItemControl::onDestroy() {
    if (StorePurchases* store = StoreLink::current().purchases) store->detach(*this);
}

void BuyItemControl::refresh() {
    const StorePurchases* store = StoreLink::current().purchases;
    const std::string label = store ? store->priceLabel(index) : std::string();
    if (!label.empty() && priceText) priceText->text = label;
    element().interactable = store && store->canBuy(index);
}

void BuyItemControl::buyItem() {
    if (StorePurchases* store = StoreLink::current().purchases) store->onPurchaseClicked(index);
}

}  // namespace parvanta
