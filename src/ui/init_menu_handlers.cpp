// The main menu's button handlers.
#include <string>
#include "online/online_links.h"

#include "online/connection_lost_controller.h"
#include "online/online_session.h"
#include "ui/game_setup_controller.h"
#include "platform/device.h"
#include "platform/local_notifications.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/analytics_log.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/my_player_data.h"
#include "player/serializer.h"
#include "platform/storage.h"
#include "wire/number_text.h"
#include "player/scene_names.h"
#include "player/static_strings.h"
#include "ui/init_menu_script.h"
#include "ui/rewarded_video.h"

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
    table_.offLineActive = false;
    setShown(playersNumSelection, true);
}

void InitMenuScript::offLineClick() { table_.offLineActive = true; }

void InitMenuScript::playerNumSelectClose() { table_.offLineActive = false; }

void InitMenuScript::privateBtnClick() {
    if (refusedWithoutInternet()) return;
    table_.offLineActive = false;
    showGameConfiguration(2);
}

void InitMenuScript::showGameConfiguration(int index) {
    NextTable& nextTable = table_;
    switch (index) {
        case 0: nextTable.type = MyGameType::TwoPlayer; break;
        case 1: nextTable.type = MyGameType::FourPlayer; break;
        case 2: nextTable.type = MyGameType::Private; break;
        default: logWarning("Menu: table kind " + std::to_string(index) + " is none of 0, 1, 2; the kind stays"); break;
    }
    setShown(GameConfigurationScreen, true);
}

void InitMenuScript::playOffline() {
    NextTable& nextTable = table_;
    nextTable.offlineMode = true;
    nextTable.roomOwner = true;
    showSelectTableScene();
}

void InitMenuScript::showSelectTableScene() {
    setShown(menuCanvas, false);
}

void InitMenuScript::backToMenuFromTableSelect() {
    table_.offlineMode = false;
    setShown(menuCanvas, true);
}

void InitMenuScript::startQuickGame() { startRandomTable(); }

void InitMenuScript::startQuickGameTableNumer(int tableNumer, int fee) {
    NextTable& nextTable = table_;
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
    table_.tableNumber = *number;
}

#ifndef PARVANTA_STORE_ADDRESS
#define PARVANTA_STORE_ADDRESS "https://play.google.com/store/apps/details?id=com.parvanta.ludo"
#endif
const char* const InitMenuScript::kStoreAddress = PARVANTA_STORE_ADDRESS;

void InitMenuScript::rateApp() {
    recordEvent("rateAppClick");
    Device::current().prefs().setInt(std::string(PreferenceKeys::GameRated), 1);
    engine().media().record(engine().now(), MediaKind::OpenLink, kStoreAddress);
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
    // The login brings back the player whose record it finds: the old
    // record is put aside (kept, under another name) so that a new player
    // starts. Where that cannot be done, nothing changes and the player is
    // told why.
    Storage& storage = device.storage();
    if (!storage.writable()) {
        engine().showNotice("Switch user is not possible in this tab: " + storage.whyNotWritable() + ".");
        return;
    }
    if (!Serializer::PutAside(storage, MyPlayerData::SaveFileName, kPreviousPlayerSuffix)) {
        engine().showNotice("Switch user did not happen: this player's record could not be put aside.");
        return;
    }
    NextTable& nextTable = table_;
    if (OnlineLinks::current().session) OnlineLinks::current().session->destroy();
    if (OnlineLinks::current().connectionLost) OnlineLinks::current().connectionLost->destroy();
    // Nothing of the old player stays in memory for the login to find.
    LocalPlayer& me = me_;
    me.record = MyPlayerData();
    me.wallet.recordReplaced();
    me.shownName.clear();
    me.avatar.clear();
    if (RealtimeClient* client = device.find<RealtimeClient>()) client->disconnect();
    // The preferences go, settings and all: with the record put aside, the
    // login finds no one and makes a new player.
    device.prefs().deleteAll();
    nextTable.resetAllData();
    // The old player's reminders are not the new player's.
    if (LocalNotifications* reminders = device.find<LocalNotifications>()) {
        reminders->cancelAll();
        reminders->clearShown();
    }
    logInfo("Local notifications: all cleared");
    startAsNewPlayer(kSwitchWaitTries);
}

void InitMenuScript::startAsNewPlayer(int triesLeft) {
    // The new player's login opens a new connection, which the client takes
    // only once the old one has closed.
    // The session that served the client each frame is gone: the close is
    // heard here.
    RealtimeClient* client = Device::current().find<RealtimeClient>();
    if (client) client->service();
    if (client && !client->isDisconnected() && triesLeft > 0) {
        after(kSwitchWaitStep, [this, triesLeft] { startAsNewPlayer(triesLeft - 1); });
        return;
    }
    if (triesLeft == 0) logWarning("Switch user: the old connection has not closed; the new player logs in all the same");
    engine().loadScene(names::kLoginSplash);
}

void InitMenuScript::showLeaderBrd() {
    logInfo("showLeaderBrd1");
    if (WindowLeaderboard) WindowLeaderboard->setActive(true);
}

void InitMenuScript::storePageClick() { recordEvent("storePageVisit"); }

void InitMenuScript::takeScreenshot() { engine().media().record(engine().now(), MediaKind::Screenshot, kScreenshotFile); }

void InitMenuScript::changeUserName() { logInfo("Change Nickname"); }

void InitMenuScript::showRewardedAd() {
    if (rewardedVideo_) rewardedVideo_->offer();
}

void InitMenuScript::handleShowResult(AdResult result) {
    if (rewardedVideo_) rewardedVideo_->handleShowResult(result);
}

}  // namespace parvanta
