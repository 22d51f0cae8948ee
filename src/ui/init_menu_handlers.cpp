// The main menu's button handlers.
#include <string>
#include "online/online_links.h"

#include "online/connection_lost_controller.h"
#include "online/online_session.h"
#include "ui/game_setup_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/analytics_log.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "wire/number_text.h"
#include "player/scene_names.h"
#include "player/static_strings.h"
#include "ui/init_menu_script.h"

namespace parvanta {
namespace {

void setShown(Element* element, bool show) {
    if (element) element->setActive(show);
}

void recordEvent(const std::string& name) { Device::current().state<AnalyticsLog>().logEvent(name); }

}  // namespace

bool InitMenuScript::refusedWithoutInternet() {
    if (isConnected()) return false;
    setShown(noInternetPopUp, true);
    return true;
}

void InitMenuScript::onlineBtnClick() {
    if (refusedWithoutInternet()) return;
    NextTable::current().offLineActive = false;
    setShown(playersNumSelection, true);
}

void InitMenuScript::offLineClick() { NextTable::current().offLineActive = true; }

void InitMenuScript::playerNumSelectClose() { NextTable::current().offLineActive = false; }

void InitMenuScript::privateBtnClick() {
    if (refusedWithoutInternet()) return;
    NextTable::current().offLineActive = false;
    showGameConfiguration(2);
}

void InitMenuScript::showGameConfiguration(int index) {
    NextTable& nextTable = NextTable::current();
    switch (index) {
        case 0: nextTable.type = MyGameType::TwoPlayer; break;
        case 1: nextTable.type = MyGameType::FourPlayer; break;
        case 2: nextTable.type = MyGameType::Private; break;
        default: logWarning("Menu: table kind " + std::to_string(index) + " is none of 0, 1, 2; the kind stays"); break;
    }
    setShown(GameConfigurationScreen, true);
}

void InitMenuScript::playOffline() {
    NextTable& nextTable = NextTable::current();
    nextTable.offlineMode = true;
    nextTable.roomOwner = true;
    showSelectTableScene();
}

void InitMenuScript::showSelectTableScene() {
    setShown(menuCanvas, false);
}

void InitMenuScript::backToMenuFromTableSelect() {
    NextTable::current().offlineMode = false;
    setShown(menuCanvas, true);
}

void InitMenuScript::startQuickGame() { startRandomTable(); }

void InitMenuScript::startQuickGameTableNumer(int tableNumer, int fee) {
    NextTable& nextTable = NextTable::current();
    nextTable.payoutCoins = fee;
    nextTable.tableNumber = tableNumer;
    startQuickGame();
}

void InitMenuScript::setTableNumber() {
    const Element* text = engine().find(kTableNumberText);
    if (!text) {
        logWarning(std::string("Menu: there is no \"") + kTableNumberText + "\"; the table number stays");
        return;
    }
    const std::optional<int> number = parseInt(text->text);
    if (!number) {
        logWarning("Menu: the table number \"" + text->text + "\" is not a decimal number; it stays");
        return;
    }
    NextTable::current().tableNumber = *number;
}

void InitMenuScript::rateApp() {
    recordEvent("rateAppClick");
    Device::current().prefs().setInt(std::string(PreferenceKeys::GameRated), 1);
    engine().media().record(engine().now(), MediaKind::OpenLink,
                            kStoreLinkPrefix + std::string(StaticStrings::AndroidPackageName));
}

void InitMenuScript::exitApplicationFn(int ch) {
    if (ch != 0)
        engine().media().record(engine().now(), MediaKind::Quit, "quit");
    else
        setShown(windowAppQuit, false);
}

void InitMenuScript::switchUser() {
    logInfo("Switch_Init");
    Device& device = Device::current();
    Engine& eng = engine();
    NextTable& nextTable = NextTable::current();
    if (OnlineLinks::current().session) OnlineLinks::current().session->destroy();
    if (OnlineLinks::current().connectionLost) OnlineLinks::current().connectionLost->destroy();
    LocalPlayer::current().avatar.clear();
    if (RealtimeClient* client = device.find<RealtimeClient>()) client->disconnect();
    // The preferences go, settings and all. The record's save file stays,
    // and a record that reads is never replaced: the next start-up's login
    // finds the player in it and mends the preferences (online/guest_login.h).
    device.prefs().deleteAll();
    nextTable.resetAllData();
    logInfo("Local notifications: all cleared");
    eng.loadScene(names::kLoginSplash);
}

void InitMenuScript::showLeaderBrd() { logInfo("showLeaderBrd1"); }

void InitMenuScript::storePageClick() { recordEvent("storePageVisit"); }

void InitMenuScript::takeScreenshot() { engine().media().record(engine().now(), MediaKind::Screenshot, kScreenshotFile); }

void InitMenuScript::changeUserName() { logInfo("Change Nickname"); }

void InitMenuScript::showRewardedAd() { logInfo("Menu: no rewarded video can be shown on this device"); }

}  // namespace parvanta
