// One purchase button of the store: the product it buys (its index into the
// store's twenty) and the label that shows its price. Until the store is
// initialised the label keeps its design text and the button takes no tap.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class BuyItemControl : public Behaviour {
public:
    BuyItemControl() { skipFrames(); }

    void awake() override;
    void onEnable() override { refresh(); }
    void onDestroy() override;
    // Shows the store's price and lets the button be pressed once the
    // product is on sale.
    void refresh();
    void buyItem();

    int index = 0;
    Element* priceText = nullptr;
};

}  // namespace parvanta
