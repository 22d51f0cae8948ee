// The store's tab highlight. The selected tab keeps the colour its image was
// designed with (read from tab 2 when the store is created, which is then
// selected); every other tab is drawn in a deep blue.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class ChangeStoreTabsColor : public Behaviour {
public:
    ChangeStoreTabsColor() { skipFrames(); }

    void awake() override;
    void setSelectedTab(int index);

    static constexpr int kFirstSelected = 2;

    std::vector<Element*> tabs;  // the tab buttons' images
    Color otherColor{0.0f, 0.2f, 120.0f / 255.0f, 1.0f};
    Color normalColor;
};

}  // namespace parvanta
