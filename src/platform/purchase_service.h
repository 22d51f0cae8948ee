// The in-app store that sells the game's products for money, as the game
// reaches it: the game registers its catalogue (product ids and kinds),
// starts purchases and finishes their transactions; the store answers with
// events that the game collects once a frame (poll), so every answer is
// handled on the frame loop whatever thread or page event produced it.
//
// A completed purchase stays the store's to deliver again until the game
// finishes its transaction: a page closed between the store's "completed"
// and the game's finish hears the purchase again when the service next
// initialises (origin Pending). Non-consumable products the store knows the
// player owns are delivered at initialisation too (origin Restored), so a
// new player record on the same store account gets them back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace parvanta {

enum class ProductKind { Consumable, NonConsumable };

struct ProductDefinition {
    std::string id;
    ProductKind kind = ProductKind::Consumable;
};

// A product on sale, with its price as the store writes it for the player
// (currency and all: "₹80.00", "$0.99").
struct ProductOffer {
    std::string id;
    std::string price;
};

enum class PurchaseOrigin {
    Bought,    // the player has just bought it
    Pending,   // completed earlier, its transaction never finished
    Restored,  // a non-consumable the store says the player owns
};

struct CompletedPurchase {
    std::string productId;
    std::string transactionId;
    PurchaseOrigin origin = PurchaseOrigin::Bought;
};

enum class PurchaseFailure { Cancelled, Declined, Unavailable, Other };

struct PurchaseEvent {
    enum class Kind { Initialised, InitialisationFailed, Completed, Failed };
    Kind kind = Kind::Failed;
    std::vector<ProductOffer> offers;  // Initialised
    CompletedPurchase purchase;        // Completed
    std::string productId;             // Failed
    PurchaseFailure failure = PurchaseFailure::Other;  // Failed
    std::string reason;                // InitialisationFailed, Failed

    static PurchaseEvent initialised(std::vector<ProductOffer> offers) {
        PurchaseEvent event;
        event.kind = Kind::Initialised;
        event.offers = std::move(offers);
        return event;
    }
    static PurchaseEvent initialisationFailed(std::string why) {
        PurchaseEvent event;
        event.kind = Kind::InitialisationFailed;
        event.reason = std::move(why);
        return event;
    }
    static PurchaseEvent completed(CompletedPurchase done) {
        PurchaseEvent event;
        event.kind = Kind::Completed;
        event.purchase = std::move(done);
        return event;
    }
    static PurchaseEvent failed(std::string product, PurchaseFailure how, std::string why) {
        PurchaseEvent event;
        event.kind = Kind::Failed;
        event.productId = std::move(product);
        event.failure = how;
        event.reason = std::move(why);
        return event;
    }
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;

    // Registers the catalogue and connects to the store. Answers with
    // Initialised (the offers of the registered products the store sells)
    // or InitialisationFailed, then with the Pending and Restored purchases.
    virtual void initialise(const std::vector<ProductDefinition>& catalogue) = 0;
    // Answers with exactly one Completed or Failed for this product.
    virtual void purchase(const std::string& productId) = 0;
    // The game has granted (and saved) this purchase: the store forgets it.
    virtual void finish(const std::string& transactionId) = 0;
    // The answers since the last poll, in order.
    virtual std::vector<PurchaseEvent> poll() = 0;
};

}  // namespace parvanta
