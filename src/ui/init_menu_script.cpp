#include "ui/init_menu_script.h"
#include "online/online_links.h"

#include <string>

#include "online/connection_lost_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/realtime.h"
#include "player/amount_format.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/static_strings.h"
#include "ui/audio_volume.h"
#include "ui/rewarded_video.h"

namespace parvanta {
namespace {

bool shown(const Element* element) { return element && element->activeSelf(); }

void setShown(Element* element, bool show) {
    if (element) element->setActive(show);
}

std::string prefKey(std::string_view key) { return std::string(key); }

// The client's offline mode is the menu's to give up, except while a match
// against the computer forms in its local room.
bool offlineToDrop(const RealtimeClient* client) { return client && client->offlineMode() && !client->inRoom(); }

Color shade(int level) {
    const float v = static_cast<float>(level) / 255.0f;
    return Color{v, v, v, v};
}

}  // namespace

// --- creation

void InitMenuScript::awake() {
    Device& device = Device::current();
    Prefs& prefs = device.prefs();

    setAudioVolume(engine(), volumeForSoundsPreference(prefs.getInt(prefKey(StaticStrings::SoundsKey))));
    if (AdsFreeBtn && prefs.getInt(prefKey(PreferenceKeys::ADFree)) == 1) AdsFreeBtn->interactable = false;
    if (!StaticStrings::isFourPlayerModeEnabled) setShown(FourPlayerMenuButton, false);

    for (auto [link, widget] : registrations()) *link = widget;
    MenuLink::current().menu = this;

    showPlayer();
    LocalPlayer& me = me_;
    walletWatch_ = me.wallet.observe([this](int coins, int diamonds) { showBalances(coins, diamonds); });
    rewardedVideo_ = std::make_shared<RewardedVideo>(me.wallet);
    rewardedVideo_->rewardDialog = dialogCoinsReward;
    rewardedVideo_->rewardCountText = coinsRewardCountText;
    me.setAvatarProperty(me.record.getAvatarIndex());
    logInfo("Load ad menu");
    askForRatingWhenDue();
}

std::vector<std::pair<Element**, Element*>> InitMenuScript::registrations() const {
    return {
        {&OnlineLinks::current().noCoinsDialog, dialogNoCoins},
        {&MenuLink::current().lobbyScreen, matchPlayer},
    };
}

void InitMenuScript::showPlayer() {
    const LocalPlayer& me = me_;
    if (playerName) playerName->text = me.shownName;
    if (playerAvatar && !me.avatar.empty()) {
        logInfo("avatarset1");
        playerAvatar->image = me.avatar;
    }
}

void InitMenuScript::showBalances(int coins, int diamonds) {
    // The menu bar's and the store's labels show the same balances.
    for (Element* text : {coinsText, coinsTextShop})
        if (text) text->text = formatFull(coins);
    for (Element* text : {diamondsText, diamondsTextShop})
        if (text) text->text = formatFull(diamonds);
}

void InitMenuScript::askForRatingWhenDue() {
    Prefs& prefs = Device::current().prefs();
    const int played = prefs.getInt(prefKey(PreferenceKeys::GamesPlayed), 1);
    const int rated = prefs.getInt(prefKey(PreferenceKeys::GameRated), 0);
    if (played % kRatePromptEvery != 0 || rated != 0) return;
    setShown(rateWindow, true);
    // Raised at once, so that coming back to the menu does not ask again
    // before the next eight matches.
    prefs.setInt(prefKey(PreferenceKeys::GamesPlayed), played + 1);
}

void InitMenuScript::onDestroy() {
    // The links go stale with the scene: nobody may call through them.
    for (auto [link, widget] : registrations())
        if (*link == widget) *link = nullptr;
    if (MenuLink::current().menu == this) MenuLink::current().menu = nullptr;
    if (walletWatch_) me_.wallet.forget(walletWatch_);
    walletWatch_ = 0;
    if (rewardedVideo_) rewardedVideo_->detachScreen();
}

// --- every frame

void InitMenuScript::update(double) {
    const bool pressed = engine().backKeyDown && !backHeld_;
    backHeld_ = engine().backKeyDown;
    if (pressed) handleBackKey();
}

void InitMenuScript::handleBackKey() {
    logInfo("df-1");
    if (shown(WindowLoadingPlayers)) return;
    if (shown(WindowGameModeInfo)) {
        // A help page closes together with its help window.
        for (Element* page : {WindowMasterInfo, WindowClassicInfo, WindowQuickInfo})
            if (page) page->setActive(false);
        WindowGameModeInfo->setActive(false);
        return;
    }
    // A fixed priority, not the order the windows were opened in: first the
    // dialogs drawn above every screen and window, then the purchase dialogs
    // (they open over the profile window). The fortune wheel is not closed
    // by the back key.
    const ConnectionLostController* watchdog = OnlineLinks::current().connectionLost;
    Element* lostDialog = watchdog ? watchdog->canvas : nullptr;
    for (Element* window : {lostDialog, noInternetPopUp, dialogNoCoins, dialogNoDiam, dialogPurchaseSuccess,
                            dialogPurchaseFailed, dialogPurchaseConfirm, WindowJoinByCode, WindowFriends,
                            windowAppQuit, WindowSwitchUser, WindowGameSelect, WindowPlayerNum, WindowEditInfo,
                            WindowPlayerInfo, WindowSettings, rateWindow, WindowStore, itemShopLanguages,
                            WindowItemShop, WindowLeaderboard}) {
        if (!shown(window)) continue;
        if (window == rateWindow) logInfo("df0");
        window->setActive(false);
        return;
    }
    // The setup screen is a page of the menu, not a window: the key leaves
    // it as its Close button does (not from the lobby drawn over it).
    if (shown(GameConfigurationScreen) && !shown(MatchPlayersCanvas) && SetupCloseButton && SetupCloseButton->click())
        return;
    logInfo("df2");
    setShown(windowAppQuit, true);
}

bool InitMenuScript::isConnected() const {
    const ConnectionLostController* watchdog = OnlineLinks::current().connectionLost;
    return watchdog ? watchdog->onlineBlock() == ConnectionLostController::OnlineBlock::None : deviceIsReachable();
}

void InitMenuScript::lateUpdate() {
    if (noInternet) showConnectivity();
}

void InitMenuScript::showConnectivity() {
    const bool connected = isConnected();
    if (connected) {
        // The service was put in offline mode for want of a network, or for
        // a match against the computer; once disconnected, the connection
        // object connects it for real.
        RealtimeClient* client = Device::current().find<RealtimeClient>();
        if (offlineToDrop(client)) client->disconnect();
    }
    noInternet->setActive(!connected);
    // The sign and the dialog name the reason the online buttons are greyed.
    const ConnectionLostController* watchdog = OnlineLinks::current().connectionLost;
    const bool serviceLost =
        watchdog && watchdog->onlineBlock() == ConnectionLostController::OnlineBlock::ServiceLost;
    noInternet->text = serviceLost ? "Game server unreachable" : "No internet";
    if (noInternetPopUp) noInternetPopUp->text = serviceLost ? kServiceLostExplanation : kNoNetworkExplanation;
    const Color color = shade(connected ? 255 : kGreyedButtonShade);
    for (Element* image : {onlineBtnImg, privateBtnImg})
        if (image) image->color = color;
}

double InitMenuScript::nextWakeIn() const {
    if (engine().backKeyDown) return 0;
    if (!noInternet) return kNever;
    const bool connected = isConnected();
    const bool dropOffline = connected && offlineToDrop(Device::current().find<RealtimeClient>());
    return noInternet->activeSelf() == connected || dropOffline ? 0 : kNever;
}

}  // namespace parvanta
