#include "ui/change_store_tabs_color.h"

#include "platform/log.h"

namespace parvanta {

void ChangeStoreTabsColor::awake() {
    if (tabs.size() <= static_cast<std::size_t>(kFirstSelected) || !tabs[kFirstSelected]) {
        logError("Store tabs: there is no tab " + std::to_string(kFirstSelected) + " to take the colour from");
        return;
    }
    normalColor = tabs[kFirstSelected]->color;
    setSelectedTab(kFirstSelected);
}

void ChangeStoreTabsColor::setSelectedTab(int index) {
    // The value says which tab is chosen, for the page's styles and for a
    // listener (the tabs stay pressed while it is set).
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (!tabs[i]) continue;
        const bool chosen = static_cast<int>(i) == index;
        tabs[i]->color = chosen ? normalColor : otherColor;
        tabs[i]->value = chosen ? 1 : 0;
    }
}

}  // namespace parvanta
