// The windows of the store and the fortune wheel (menu_wheel_window.cpp),
// and the purchase and reward dialogs that the shop, the store and the wheel
// share. The store's screens come later; until then its window holds its
// balances and tabs, and its buttons say they are coming.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "ui/change_store_tabs_color.h"
#include "ui/init_menu_script.h"

namespace parvanta::menu_build {
namespace {

namespace menu = names::menu;
namespace dialogs = names::dialogs;

void buildStore(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowStore, "Store");
    c.WindowStore = &w;
    c.coinsTextShop = &text(engine, w, menu::kCoinsTextShop, "0");
    c.diamondsTextShop = &text(engine, w, menu::kDiamondsTextShop, "0");
    auto& tabs = w.add<ChangeStoreTabsColor>();
    const char* const labels[] = {"Coins", "Diamonds", "Offers"};
    for (int i = 0; i < 3; ++i) {
        Element& tab = button(engine, w, menu::kStoreTab + std::to_string(i), labels[i], {});
        ChangeStoreTabsColor* highlight = &tabs;
        tab.onClick = [highlight, i] { highlight->setSelectedTab(i); };
        tabs.tabs.push_back(&tab);
    }
    InitMenuScript* m = &c;
    c.AdsFreeBtn = &soonButton(engine, w, menu::kAdsFreeButton, "Remove ads", [m] { m->showAdStore(); });
}

void buildPurchaseDialogs(Engine& engine, InitMenuScript& c) {
    c.dialogNoDiam = &dialog(engine, dialogs::kNoDiamonds, "Not enough diamonds");
    Element& confirm = dialog(engine, dialogs::kPurchaseConfirm, "Buy this item?");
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
