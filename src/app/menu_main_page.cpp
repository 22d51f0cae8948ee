// The main menu's page: the player's header (avatar, name, balances), the
// no-internet indicator, and the buttons that open the menu's windows.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "ui/init_menu_script.h"
#include "ui/invite_reward_text_script.h"

namespace parvanta::menu_build {
namespace {

namespace menu = names::menu;

// Opens a window that the controller names; the window may not be built yet
// when the button is, so it is looked up at the tap.
std::function<void()> opens(Element* InitMenuScript::*window, InitMenuScript& controller) {
    InitMenuScript* c = &controller;
    return [c, window] {
        if (Element* w = c->*window) w->setActive(true);
    };
}

void buildHeader(Engine& engine, Element& page, InitMenuScript& c) {
    // Opens the player info window; its tap is set with that window.
    Element& info = button(engine, page, menu::kPlayerInfoButton, "", {});
    c.playerAvatar = &engine.create(menu::kPlayerAvatar, ElementKind::Image, &info);
    c.playerName = &text(engine, info, menu::kPlayerName, "");
    c.coinsText = &text(engine, page, menu::kCoinsText, "0");
    c.diamondsText = &text(engine, page, menu::kDiamondsText, "0");
    c.noInternet = &hidden(text(engine, page, menu::kNoInternet, "No internet"));
}

void buildPlayButtons(Engine& engine, Element& page, InitMenuScript& c) {
    InitMenuScript* m = &c;
    c.onlineBtnImg = &button(engine, page, menu::kOnlineButton, "Online", [m] { m->onlineBtnClick(); });
    c.privateBtnImg = &button(engine, page, menu::kPrivateButton, "Private Room", [m] { m->privateBtnClick(); });
    button(engine, page, menu::kOfflineButton, "Play Offline", [m] {
        m->offLineClick();
        if (m->WindowGameSelect) m->WindowGameSelect->setActive(true);
    });
}

void buildWindowButtons(Engine& engine, Element& page, InitMenuScript& c) {
    button(engine, page, menu::kSettingsButton, "Settings", opens(&InitMenuScript::WindowSettings, c));
    InitMenuScript* m = &c;
    button(engine, page, menu::kGameModeHelpButton, "Game modes", [m] {
        // The help opens on its first page.
        if (m->WindowClassicInfo) m->WindowClassicInfo->setActive(true);
        if (m->WindowGameModeInfo) m->WindowGameModeInfo->setActive(true);
    });
    button(engine, page, menu::kRateButton, "Rate us", opens(&InitMenuScript::rateWindow, c));
    button(engine, page, menu::kQuitButton, "Quit", opens(&InitMenuScript::windowAppQuit, c));
}

// A rewarded video: coins for watching it to its end.
void buildFreeCoinsButton(Engine& engine, Element& page, InitMenuScript& c) {
    InitMenuScript* m = &c;
    button(engine, page, menu::kFreeCoinsButton, "Free coins", [m] { m->showRewardedAd(); });
}

void buildComingButtons(Engine& engine, Element& page, InitMenuScript& c) {
    InitMenuScript* m = &c;
    button(engine, page, menu::kStoreButton, "Store", [m] {
        m->storePageClick();
        if (m->WindowStore) m->WindowStore->setActive(true);
    });
    // The wheel's controller keeps the free-spin sign and countdown in it.
    Element& wheel = button(engine, page, menu::kFortuneWheelButton, "Fortune wheel",
                            opens(&InitMenuScript::WindowFortuneWheel, c));
    hidden(text(engine, wheel, names::wheel::kFreeTurnIndicatorHome, ""));
    hidden(text(engine, wheel, names::wheel::kTimeToFreeTextHome, ""));
    button(engine, page, menu::kItemShopButton, "Item shop", opens(&InitMenuScript::WindowItemShop, c));
    button(engine, page, menu::kLeaderboardButton, "Leaderboard", [m] { m->showLeaderBrd(); });
    Element& friends = button(engine, page, menu::kFriendsButton, "Friends", [m] { m->showFriends(); });
    engine.create(menu::kInviteRewardText, ElementKind::Text, &friends).add<InviteRewardTextScript>();
}

}  // namespace

void buildMainPage(Engine& engine, InitMenuScript& c) {
    Element& page = engine.create(menu::kMenuCanvas, ElementKind::Panel);
    c.menuCanvas = &page;
    buildHeader(engine, page, c);
    buildPlayButtons(engine, page, c);
    buildWindowButtons(engine, page, c);
    buildComingButtons(engine, page, c);
    buildFreeCoinsButton(engine, page, c);
}

}  // namespace parvanta::menu_build
