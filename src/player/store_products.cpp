#include "player/store_products.h"

namespace parvanta {

// Linear search, so the first match would win if two products shared an id.
const StoreProduct* storeProductById(std::string_view id) {
    for (const StoreProduct& product : kStoreProducts)
        if (product.id == id) return &product;
    return nullptr;
}

const StoreProduct* storeProductAt(int index) {
    if (index < 0 || index >= kStoreProductCount) return nullptr;
    return &kStoreProducts[static_cast<std::size_t>(index)];
}

}  // namespace parvanta
