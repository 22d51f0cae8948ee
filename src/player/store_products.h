// The twenty products of the in-app store, by the index the store's buttons
// carry: the id the store knows each by, and what a completed purchase of
// it grants. Only the remove-ads product is non-consumable.
#pragma once

#include <array>
#include <string_view>

namespace parvanta {

struct StoreProduct {
    int index;
    std::string_view field;  // the name the game's code gives the product
    std::string_view id;     // the store's product id
    long long coins;
    long long diamonds;
    bool adsFree;  // sets the "ADFree" preference
    bool consumable;
    bool bundle() const { return index >= 1 && index <= 3; }
    // The store's tab that sells it: 0 coins, 1 diamonds, 2 offers (the
    // bundles and remove ads).
    int tab() const { return coins && !diamonds ? 0 : diamonds && !coins ? 1 : 2; }
};

inline constexpr int kStoreProductCount = 20;
inline constexpr int kAdsFreeProduct = 0;

// Bundles grant coins, diamonds and the removal of ads at once.
inline constexpr std::array<StoreProduct, kStoreProductCount> kStoreProducts{{
    {0, "IAP_AdsFree", "iap_adsfree.1", 0, 0, true, false},
    {1, "IAP_StarterPack", "iap_starter.pack1", 10'000, 1'000, true, true},
    {2, "IAP_BudgetPack", "iap_budget.pack1", 50'000, 5'000, true, true},
    {3, "IAP_RoyalPack", "iap_royal.pack1", 10'000'000, 200'000, true, true},
    {4, "IAP_Coins_10K", "iap.coins_10k", 10'000, 0, false, true},
    {5, "IAP_Coins_25K", "iap.coins_25k", 25'000, 0, false, true},
    {6, "IAP_Coins_50K", "iap.coins_50k", 50'000, 0, false, true},
    {7, "IAP_Coins_100K", "iap.coins_100k", 100'000, 0, false, true},
    {8, "IAP_Coins_200K", "iap.coins_200k", 200'000, 0, false, true},
    {9, "IAP_Coins_500K", "iap.coins_500k", 500'000, 0, false, true},
    {10, "IAP_Coins_1M", "iap.coins_1m", 1'000'000, 0, false, true},
    {11, "IAP_Coins_10M", "iap.coins_10m", 10'000'000, 0, false, true},
    {12, "IAP_Diamonds_500", "iap.diamonds_500", 0, 500, false, true},
    {13, "IAP_Diamonds_1K", "iap.diamonds_1k", 0, 1'000, false, true},
    {14, "IAP_Diamonds_5K", "iap.diamonds_5k", 0, 5'000, false, true},
    {15, "IAP_Diamonds_10K", "iap.diamonds_10k", 0, 10'000, false, true},
    {16, "IAP_Diamonds_20K", "iap.diamonds_20k", 0, 20'000, false, true},
    {17, "IAP_Diamonds_50K", "iap.diamonds_50k", 0, 50'000, false, true},
    {18, "IAP_Diamonds_100K", "iap.diamonds_100k", 0, 100'000, false, true},
    {19, "IAP_Diamonds_200K", "iap.diamonds_200_k", 0, 200'000, false, true},
}};

// The product of that store id (exact comparison), or null.
const StoreProduct* storeProductById(std::string_view id);
// The product at that button index, or null outside 0..19.
const StoreProduct* storeProductAt(int index);

}  // namespace parvanta
