// A store with no outside world, for headless devices and tests: it sells
// what its account's price list names, records every request, and answers a
// purchase the way it is told (or waits until a test says how it ends). The
// account is the store's memory of one player (unfinished transactions and
// owned non-consumables) and is shared, so a device that is restarted over
// the same data folder meets the same store, as a phone does.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/purchase_service.h"

namespace parvanta {

struct StoreAccount {
    // Prices of the products on sale; a registered product missing here is
    // not offered.
    std::map<std::string, std::string> prices;
    bool reachable = true;
    std::vector<CompletedPurchase> unfinished;
    std::set<std::string> owned;  // non-consumables
    std::vector<std::string> finished;
    // The game's finishes are lost on the way (the page closed after the
    // grant's save and before the store heard the finish).
    bool loseFinishes = false;
    int transactions = 0;
};

class HeadlessPurchaseService final : public PurchaseService {
public:
    // How a purchase the player starts ends, unless a test ends it by hand.
    enum class Answer { Wait, Complete, Cancel, Decline };

    explicit HeadlessPurchaseService(std::shared_ptr<StoreAccount> account = std::make_shared<StoreAccount>())
        : account_(std::move(account)) {}

    void initialise(const std::vector<ProductDefinition>& catalogue) override;
    void purchase(const std::string& productId) override;
    void finish(const std::string& transactionId) override;
    std::vector<PurchaseEvent> poll() override;

    Answer answer = Answer::Wait;
    StoreAccount& account() { return *account_; }
    const std::vector<std::string>& requests() const { return requests_; }
    const std::vector<ProductDefinition>& registered() const { return catalogue_; }

    // Ends the oldest waiting purchase.
    void completeWaiting();
    void failWaiting(PurchaseFailure failure, const std::string& reason);
    // A completed purchase the store delivers on its own, of any product id
    // (one this game may not know) and, when given, any transaction id: what
    // a store whose catalogue has moved on, or a faulty one, sends.
    void deliver(const std::string& productId, const std::string& transactionId = {});

private:
    void complete(const std::string& productId, PurchaseOrigin origin, std::string transactionId = {});
    ProductKind kindOf(const std::string& productId) const;

    std::shared_ptr<StoreAccount> account_;
    std::vector<ProductDefinition> catalogue_;
    std::vector<std::string> requests_;
    std::vector<std::string> waiting_;
    std::vector<PurchaseEvent> events_;
    bool initialised_ = false;
};

}  // namespace parvanta
