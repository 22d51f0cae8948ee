// The windows of the store and the fortune wheel (menu_wheel_window.cpp),
// and the purchase and reward dialogs that the shop, the store and the
// wheel share. The store sells through the device's store object
// (StorePurchases): one button per product, on the page of its tab.
#include <algorithm>
#include <vector>

#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "player/amount_format.h"
#include "player/store_products.h"
#include "ui/buy_item_control.h"
#include "ui/change_store_tabs_color.h"
#include "ui/init_menu_script.h"

namespace parvanta::menu_build {
namespace {

namespace menu = names::menu;
namespace dialogs = names::dialogs;

// What a product gives, as its button says it.
std::string productTitle(const StoreProduct& product) {
    if (!product.consumable) return "Remove ads";
    std::string title;
    if (product.coins) title = formatGrouped(static_cast<int>(product.coins)) + " coins";
    if (product.diamonds) title += (title.empty() ? "" : " + ") + formatGrouped(static_cast<int>(product.diamonds)) + " diamonds";
    if (product.adsFree) title += " + no ads";
    return title;
}

// The price the store gives replaces this once it is known.
constexpr const char* kDesignPrice = "Not on sale yet";

void buildProductButton(Engine& engine, Element& page, const StoreProduct& product) {
    Element& b = button(engine, page, menu::buyItemButton(product.index), productTitle(product), {});
    Element& price = text(engine, b, menu::buyItemPrice(product.index), kDesignPrice);
    b.interactable = false;
    auto& control = b.add<BuyItemControl>();
    control.index = product.index;
    control.priceText = &price;
    BuyItemControl* buy = &control;
    b.onClick = [buy] { buy->buyItem(); };
}

// Coins, diamonds, then the offers: the bundles and the removal of ads.
std::vector<int> productsOfTab(int tab) {
    std::vector<int> indexes;
    for (const StoreProduct& product : kStoreProducts) {
        if (product.tab() == tab) indexes.push_back(product.index);
    }
    if (tab == 2) std::rotate(indexes.begin(), indexes.begin() + 1, indexes.end());  // remove ads last
    return indexes;
}

void buildStore(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowStore, "Store");
    c.WindowStore = &w;
    c.coinsTextShop = &text(engine, w, menu::kCoinsTextShop, "0");
    c.diamondsTextShop = &text(engine, w, menu::kDiamondsTextShop, "0");
    auto& tabs = w.add<ChangeStoreTabsColor>();
    const char* const labels[] = {"Coins", "Diamonds", "Offers"};
    for (int i = 0; i < 3; ++i) {
        Element& tab = button(engine, w, menu::kStoreTab + std::to_string(i), labels[i], {});
        tab.role = ElementRole::Pressed;
        tabs.tabs.push_back(&tab);
    }
    std::vector<Element*> pages;
    for (int i = 0; i < 3; ++i) {
        Element& page = engine.create(menu::storePage(i), ElementKind::Panel, &w);
        page.setActive(i == ChangeStoreTabsColor::kFirstSelected);
        for (int index : productsOfTab(i)) buildProductButton(engine, page, kStoreProducts[static_cast<std::size_t>(index)]);
        pages.push_back(&page);
    }
    ChangeStoreTabsColor* highlight = &tabs;
    for (int i = 0; i < 3; ++i)
        tabs.tabs[static_cast<std::size_t>(i)]->onClick = [highlight, pages, i] {
            highlight->setSelectedTab(i);
            for (int p = 0; p < 3; ++p) pages[static_cast<std::size_t>(p)]->setActive(p == i);
        };
    c.AdsFreeBtn = w.find(menu::kAdsFreeButton);
}

void buildPurchaseDialogs(Engine& engine, InitMenuScript& c) {
    c.dialogNoDiam = &dialog(engine, dialogs::kNoDiamonds, "Not enough diamonds");
    Element& confirm = dialog(engine, dialogs::kPurchaseConfirm, "Buy this item?");
    // Its first button, where the focus lands, buys nothing.
    if (Element* cancel = confirm.child(names::menu::closeButton(dialogs::kPurchaseConfirm))) cancel->text = "Cancel";
    // The shop that opens the confirmation sets what its button buys.
    c.purchaseConfirmButton = &engine.create(dialogs::kPurchaseConfirmButton, ElementKind::Button, &confirm);
    c.purchaseConfirmButton->text = "Buy";
    c.dialogPurchaseConfirm = &confirm;
    c.dialogPurchaseSuccess = &dialog(engine, dialogs::kPurchaseSuccess, "Purchase complete");
    c.dialogPurchaseFailed = &dialog(engine, dialogs::kPurchaseFailed, "The purchase did not go through");
}

void buildRewardDialogs(Engine& engine, InitMenuScript& c) {
    c.dialogCoinsReward = &dialog(engine, dialogs::kCoinsReward, "You won coins!");
    c.coinsRewardCountText = &text(engine, *c.dialogCoinsReward, dialogs::kCoinsRewardCount, "0");
    c.dialogDiamReward = &dialog(engine, dialogs::kDiamondsReward, "You won diamonds!");
    c.diamondsRewardCountText = &text(engine, *c.dialogDiamReward, dialogs::kDiamondsRewardCount, "0");
}

}  // namespace

void buildStoreWindows(Engine& engine, InitMenuScript& c) {
    buildStore(engine, c);
    buildItemShopWindow(engine, c);
    buildFortuneWheelWindow(engine, c);
}

void buildMenuDialogs(Engine& engine, InitMenuScript& c) {
    buildPurchaseDialogs(engine, c);
    buildRewardDialogs(engine, c);
    c.noInternetPopUp = &dialog(engine, dialogs::kNoInternetPopUp, InitMenuScript::kNoNetworkExplanation,
                                dialogs::kNoInternetOkButton);
    Element& quit = window(engine, menu::kWindowAppQuit, "Quit Parvanta?", false);
    c.windowAppQuit = &quit;
    InitMenuScript* m = &c;
    button(engine, quit, menu::kQuitConfirmButton, "Quit", [m] { m->exitApplicationFn(1); });
    button(engine, quit, menu::kQuitCancelButton, "Stay", [m] { m->exitApplicationFn(0); });
}

}  // namespace parvanta::menu_build
