/*
 * Simulates a store by turning each request into queued events that the game collects with poll().
 * What must outlast a restart (prices, unfinished and owned purchases) lives in the shared
 * account, while the queue, the waiting purchases and the catalogue belong to this object. A
 * completed purchase stays unfinished in the account until finish() names its transaction, and
 * each successful initialise() reports it again until then.
 */
#include "platform/headless_purchase_service.h"

#include <algorithm>

namespace parvanta {

void HeadlessPurchaseService::initialise(const std::vector<ProductDefinition>& catalogue) {
    catalogue_ = catalogue;
    StoreAccount& account = *account_;
    if (!account.reachable) {
        initialised_ = false;
        events_.push_back(PurchaseEvent::initialisationFailed("the store cannot be reached"));
        return;
    }
    initialised_ = true;
    std::vector<ProductOffer> offers;
    // A catalogue product without a price is left out of the offers without an error.
    for (const ProductDefinition& product : catalogue)
        if (const auto price = account.prices.find(product.id); price != account.prices.end())
            offers.push_back({product.id, price->second});
    events_.push_back(PurchaseEvent::initialised(std::move(offers)));
    std::set<std::string> delivered;
    // Iterates over copies, so the account's own record keeps its original origin.
    for (CompletedPurchase pending : account.unfinished) {
        pending.origin = PurchaseOrigin::Pending;
        delivered.insert(pending.productId);
        events_.push_back(PurchaseEvent::completed(std::move(pending)));
    }
    // An owned product that was just delivered as pending is not restored too; otherwise one
    // purchase would arrive twice.
    for (const std::string& product : account.owned)
        if (!delivered.count(product))
            events_.push_back(PurchaseEvent::completed({product, "restored-" + product, PurchaseOrigin::Restored}));
}

// The request is recorded even when it is refused. With Answer::Wait no event follows until
// completeWaiting() or failWaiting() is called.
void HeadlessPurchaseService::purchase(const std::string& productId) {
    requests_.push_back(productId);
    if (!initialised_ || !account_->prices.count(productId)) {
        events_.push_back(PurchaseEvent::failed(productId, PurchaseFailure::Unavailable, "the product is not on sale"));
        return;
    }
    switch (answer) {
        case Answer::Wait: waiting_.push_back(productId); break;
        case Answer::Complete: complete(productId, PurchaseOrigin::Bought); break;
        case Answer::Cancel:
            events_.push_back(PurchaseEvent::failed(productId, PurchaseFailure::Cancelled, "the player cancelled"));
            break;
        case Answer::Decline:
            events_.push_back(PurchaseEvent::failed(productId, PurchaseFailure::Declined, "the payment was declined"));
            break;
    }
}

void HeadlessPurchaseService::completeWaiting() {
    if (waiting_.empty()) return;
    // Copied, because the erase destroys the string that front() refers to.
    const std::string product = waiting_.front();
    waiting_.erase(waiting_.begin());
    complete(product, PurchaseOrigin::Bought);
}

void HeadlessPurchaseService::failWaiting(PurchaseFailure failure, const std::string& reason) {
    if (waiting_.empty()) return;
    events_.push_back(PurchaseEvent::failed(waiting_.front(), failure, reason));
    waiting_.erase(waiting_.begin());
}

// Skips the checks of purchase(): neither initialisation nor a price is needed.
void HeadlessPurchaseService::deliver(const std::string& productId, const std::string& transactionId) {
    complete(productId, PurchaseOrigin::Bought, transactionId);
}

// The counter also rises when an id is passed in, so generated ids can have gaps: headless-1, a
// delivery with its own id, then headless-3.
void HeadlessPurchaseService::complete(const std::string& productId, PurchaseOrigin origin, std::string transactionId) {
    StoreAccount& account = *account_;
    ++account.transactions;
    if (transactionId.empty()) transactionId = "headless-" + std::to_string(account.transactions);
    CompletedPurchase done{productId, std::move(transactionId), origin};
    account.unfinished.push_back(done);
    if (kindOf(productId) == ProductKind::NonConsumable) account.owned.insert(productId);
    events_.push_back(PurchaseEvent::completed(std::move(done)));
}

// An id outside the catalogue counts as consumable, so it never enters owned and is not restored
// later.
ProductKind HeadlessPurchaseService::kindOf(const std::string& productId) const {
    const auto found = std::find_if(catalogue_.begin(), catalogue_.end(),
                                    [&](const ProductDefinition& p) { return p.id == productId; });
    return found == catalogue_.end() ? ProductKind::Consumable : found->kind;
}

// With loseFinishes set nothing changes, so the purchase returns as pending at the next successful
// initialise(). Ownership is not touched, and an id that matches nothing is still listed as
// finished.
void HeadlessPurchaseService::finish(const std::string& transactionId) {
    StoreAccount& account = *account_;
    if (account.loseFinishes) return;
    account.finished.push_back(transactionId);
    std::erase_if(account.unfinished, [&](const CompletedPurchase& p) { return p.transactionId == transactionId; });
}

// Swapping empties the queue, so each event is handed out once.
std::vector<PurchaseEvent> HeadlessPurchaseService::poll() {
    std::vector<PurchaseEvent> out;
    out.swap(events_);
    return out;
}

}  // namespace parvanta
