// The item shop window (ItemShopController): the balances, the three tabs
// (Chat, Emojis, Memes) over their pages of cards, the language drop-down on
// the chat page, and Close. It is drawn with the store's windows, below the
// shared dialogs it opens (confirmation, no coins, no diamonds, purchase
// complete or failed).
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "player/local_player.h"
#include "ui/init_menu_script.h"
#include "ui/item_shop_controller.h"

namespace parvanta::menu_build {

void buildItemShopWindow(Engine& engine, InitMenuScript& c) {
    namespace shop = names::itemShop;
    Element& w = window(engine, names::menu::kWindowItemShop, "Item shop");
    c.WindowItemShop = &w;
    auto& controller = w.add<ItemShopController>(LocalPlayer::current(), c);
    controller.coinsText = &text(engine, w, shop::kCoinsText, "");
    controller.diamondsText = &text(engine, w, shop::kDiamondsText, "");
    const char* const labels[] = {"Chat", "Emojis", "Memes"};
    for (int i = 0; i < 3; ++i) {
        Element& tab = button(engine, w, shop::tab(i), labels[i], {});
        tab.role = ElementRole::Pressed;
        controller.tabs.push_back(&tab);
    }
    for (int i = 0; i < 3; ++i) controller.pages.push_back(&hidden(engine.create(shop::page(i), ElementKind::Panel, &w)));
    Element& chat = *controller.pages[0];
    Element& picker = engine.create(shop::kLanguagePicker, ElementKind::Panel, &chat);
    text(engine, picker, shop::kLanguageCaption, "Language");
    controller.languageButton = &button(engine, picker, shop::kLanguageButton, "", {});
    controller.languageButton->role = ElementRole::Pressed;
    controller.languageList = &hidden(engine.create(shop::kLanguageList, ElementKind::Panel, &picker));
    c.itemShopLanguages = controller.languageList;
    controller.chatCards = &engine.create(shop::kChatCards, ElementKind::Panel, &chat);
    controller.emojiCards = &engine.create(shop::kEmojiCards, ElementKind::Panel, controller.pages[1]);
    controller.memeCards = &engine.create(shop::kMemeCards, ElementKind::Panel, controller.pages[2]);
}

}  // namespace parvanta::menu_build
