// The main menu's windows: table size for online play, the practice table
// against the computer, settings, game-mode help, player info with the
// profile window it opens, rating and the loading window.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "app/player_info_window.h"
#include "player/local_player.h"
#include "ui/init_menu_script.h"
#include "ui/settings_window_controller.h"
#include "ui/switch_toggle.h"

namespace parvanta::menu_build {
namespace {

namespace menu = names::menu;

// A button of a choice window: the window closes, then the choice is made.
Element& choice(Engine& engine, Element& window, const std::string& name, const char* label,
                std::function<void()> then) {
    Element* self = &window;
    return button(engine, window, name, label, [self, then] {
        self->setActive(false);
        then();
    });
}

// The two table-size windows: each size opens the game setup screen for its
// table kind; closing forgets the choice of playing against the computer.
// Returns the four-player button.
Element& sizeChoices(Engine& engine, Element& window, InitMenuScript& c, const char* two, const char* four,
                 std::function<void(int tableKind)> chosen) {
    choice(engine, window, two, "2 Players", [chosen] { chosen(0); });
    Element& fourButton = choice(engine, window, four, "4 Players", [chosen] { chosen(1); });
    InitMenuScript* m = &c;
    choice(engine, window, menu::closeButton(window.name()), "Close", [m] { m->playerNumSelectClose(); });
    return fourButton;
}

void buildPlayerNum(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowPlayerNum, "Online: how many players?", false);
    c.WindowPlayerNum = &w;
    c.playersNumSelection = &w;
    InitMenuScript* m = &c;
    c.FourPlayerMenuButton = &sizeChoices(engine, w, c, menu::kTwoPlayerButton, menu::kFourPlayerButton,
                                          [m](int tableKind) { m->showGameConfiguration(tableKind); });
}

// Practice against the computer: the page gives way to the table's set-up
// (playOffline), whose start seats computer players at once.
void buildGameSelect(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowGameSelect, "Play against the computer", false);
    c.WindowGameSelect = &w;
    InitMenuScript* m = &c;
    sizeChoices(engine, w, c, menu::kTwoPlayerComputerButton, menu::kFourPlayerComputerButton, [m](int tableKind) {
        m->playOffline();
        m->showGameConfiguration(tableKind);
    });
}

void buildSettings(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowSettings, "Settings");
    c.WindowSettings = &w;
    auto& settings = w.add<SettingsWindowController>();
    auto toggle = [&](const char* name, const char* label) {
        Element& t = engine.create(name, ElementKind::Toggle, &w);
        t.text = label;
        t.value = 1;  // designed on; the stored choice may switch it off
        return &t.add<SwitchToggle>();
    };
    settings.Sounds = toggle(menu::kSoundsToggle, "Sounds");
    settings.Vibrations = toggle(menu::kVibrationsToggle, "Vibrations");
    settings.Notifications = toggle(menu::kNotificationsToggle, "Notifications");
    // A new player on this device is not undone by a second tap: it asks.
    Element& ask = window(engine, menu::kWindowSwitchUser,
                          "Switch to a new player? This device then plays as someone new; the progress so far stays "
                          "saved on it.",
                          false);
    c.WindowSwitchUser = &ask;
    InitMenuScript* m = &c;
    choice(engine, ask, menu::kSwitchUserConfirmButton, "Switch", [m] { m->switchUser(); });
    choice(engine, ask, menu::closeButton(menu::kWindowSwitchUser), "Cancel", [] {});
    Element* askPtr = &ask;
    button(engine, w, menu::kSwitchUserButton, "Switch user", [askPtr] { askPtr->setActive(true); });
}

void buildGameModeHelp(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowGameModeInfo, "Game modes", false);
    c.WindowGameModeInfo = &w;
    struct Page {
        const char* name;
        const char* title;
        const char* rules;
        Element* InitMenuScript::*field;
    };
    const Page pages[] = {
        {menu::kWindowClassicInfo, "Classic",
         "Bring all four pawns home first. Pawns never block each other, and the home stretch is always open.",
         &InitMenuScript::WindowClassicInfo},
        {menu::kWindowQuickInfo, "Quick",
         "The first pawn home wins. Capture an opponent's pawn before yours may enter the home stretch.",
         &InitMenuScript::WindowQuickInfo},
        {menu::kWindowMasterInfo, "Master",
         "Two of your pawns on one square form a joint that blocks the others. Capture before entering the home "
         "stretch, and bring all four pawns home.",
         &InitMenuScript::WindowMasterInfo},
    };
    std::vector<Element*> all;
    for (const Page& page : pages) {
        Element& p = hidden(text(engine, w, page.name, page.rules));
        c.*page.field = &p;
        all.push_back(&p);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        Element* shownPage = all[i];
        button(engine, w, std::string(pages[i].name) + menu::kPageButtonSuffix, pages[i].title, [all, shownPage] {
            for (Element* p : all) p->setActive(p == shownPage);
        });
    }
    Element* self = &w;
    button(engine, w, menu::closeButton(menu::kWindowGameModeInfo), "Close", [all, self] {
        for (Element* p : all) p->setActive(false);
        self->setActive(false);
    });
}

void buildPlayerInfo(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kWindowPlayerInfo, "Player");
    c.WindowPlayerInfo = &w;
    PlayerInfoController& info = buildPlayerInfoContent(engine, w);
    // Filled each time the window opens: the record changes between showings.
    PlayerInfoController* infoPtr = &info;
    if (Element* header = engine.find(menu::kPlayerInfoButton))
        header->onClick = [infoPtr] {
            const LocalPlayer& me = LocalPlayer::current();
            infoPtr->showOwnPlayerInfo(me.avatar, me.shownName, me.record);
        };
    InitMenuScript* m = &c;
    info.editProfileButton = &button(engine, w, menu::kEditProfileButton, "Edit profile", [m] {
        m->changeUserName();
        if (m->WindowEditInfo) m->WindowEditInfo->setActive(true);
    });
}

void buildRate(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, menu::kRateWindow, "Enjoying Parvanta? Rate us!", false);
    c.rateWindow = &w;
    InitMenuScript* m = &c;
    choice(engine, w, menu::kRateNowButton, "Rate now", [m] { m->rateApp(); });
    choice(engine, w, menu::kRateLaterButton, "Later", [] {});
}

}  // namespace

void buildMenuWindows(Engine& engine, InitMenuScript& c) {
    buildPlayerNum(engine, c);
    buildGameSelect(engine, c);
    buildSettings(engine, c);
    buildGameModeHelp(engine, c);
    buildPlayerInfo(engine, c);
    buildProfileWindow(engine, c);
    buildRate(engine, c);
    c.WindowLoadingPlayers = &window(engine, menu::kWindowLoadingPlayers, "Finding players...", false);
}

}  // namespace parvanta::menu_build
