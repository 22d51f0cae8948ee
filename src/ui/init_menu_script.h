// The main menu's controller, the hub of "MenuScene".
//
// When the menu is created it applies the stored sound choice, registers the
// menu's shared widgets in the shared game state (other screens reach the
// no-coins dialog and the lobby through it for as long as the menu exists),
// shows the player's name and avatar, shows the balances for as long as it
// lives (it observes the wallet) and decides
// whether to ask for a rating (every eighth return to the menu until the
// player rates). Every frame it answers the held back key, closing at most
// one window by a fixed priority, and after the frame it keeps the
// no-internet indicator and the online buttons' greying in step with the
// device's network. Its handlers are bound to the menu's buttons.
//
// The scene builder sets every field before the controller's element is
// activated: creation reads them at once.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/device.h"
#include "platform/element.h"
#include "platform/video_ads.h"

namespace parvanta {

class NextTable;
class LocalPlayer;
class RewardedVideo;

class InitMenuScript : public Behaviour {
public:
    InitMenuScript(NextTable& table, LocalPlayer& me) : table_(table), me_(me) {}

    // --- lifecycle (init_menu_script.cpp)
    void awake() override;
    void onDestroy() override;
    void update(double dt) override;
    void lateUpdate() override;
    // A held back key, or an indicator that no longer matches the network,
    // is work for the very next frame.
    double nextWakeIn() const override;

    // --- handlers bound to the menu's buttons (init_menu_handlers.cpp)
    void onlineBtnClick();
    void offLineClick();
    void playerNumSelectClose();
    void privateBtnClick();
    void showGameConfiguration(int index);
    void playOffline();
    void showSelectTableScene();
    void backToMenuFromTableSelect();
    void startQuickGame();
    void startQuickGameTableNumer(int tableNumer, int fee);
    void setTableNumber();
    void rateApp();
    void exitApplicationFn(int ch);
    void switchUser();
    void showLeaderBrd();
    void storePageClick();
    void takeScreenshot();
    void changeUserName();
    void showRewardedAd();
    // The rewarded video's result (rewarded_video.h pays it, once).
    void handleShowResult(AdResult result);
    void showAdStore() {}
    void showChangeDialog() {}
    void showFriends() {
        if (WindowFriends) WindowFriends->setActive(true);
    }

    // The back key's work for one frame.
    void handleBackKey();
    // Whether online play can go ahead (a network, and the service not lost
    // while the menu reconnects), as the connection watchdog answers it.
    bool isConnected() const;
    // What the no-internet dialog says, for each reason online play is refused.
    static constexpr const char* kNoNetworkExplanation =
        "No internet connection. Connect to play online, or play offline against the computer.";
    static constexpr const char* kServiceLostExplanation =
        "The game server cannot be reached just now. Play offline against the computer: online play comes back "
        "by itself once the server answers.";

    static constexpr int kRatePromptEvery = 8;
    static constexpr const char* kTableNumberText = "TextTableNumber";
    static constexpr const char* kScreenshotFile = "TestScreenshot.png";
    // The name the switched-away player's record keeps, beside the save file's.
    static constexpr const char* kPreviousPlayerSuffix = ".previous";
    // The game's store page (PARVANTA_STORE_ADDRESS of the build).
    static const char* const kStoreAddress;
    static constexpr int kGreyedButtonShade = 135;

    // --- windows
    Element* rateWindow = nullptr;
    Element* WindowPlayerNum = nullptr;
    Element* WindowJoinByCode = nullptr;  // over the setup screen
    Element* WindowSettings = nullptr;
    Element* WindowSwitchUser = nullptr;  // asks before the switch
    Element* WindowPlayerInfo = nullptr;
    Element* WindowEditInfo = nullptr;
    Element* WindowGameSelect = nullptr;
    Element* WindowGameModeInfo = nullptr;
    Element* WindowClassicInfo = nullptr;
    Element* WindowQuickInfo = nullptr;
    Element* WindowMasterInfo = nullptr;
    Element* WindowLoadingPlayers = nullptr;
    Element* WindowStore = nullptr;
    Element* WindowFortuneWheel = nullptr;
    Element* WindowItemShop = nullptr;
    Element* itemShopLanguages = nullptr;  // the item shop's open language list
    Element* WindowFriends = nullptr;
    Element* windowAppQuit = nullptr;
    Element* WindowLeaderboard = nullptr;
    // --- player header
    Element* playerName = nullptr;
    Element* playerAvatar = nullptr;
    // --- matchmaking
    Element* matchPlayer = nullptr;
    Element* MatchPlayersCanvas = nullptr;
    Element* menuCanvas = nullptr;
    // --- balances
    Element* coinsText = nullptr;
    Element* diamondsText = nullptr;
    Element* coinsTextShop = nullptr;
    Element* diamondsTextShop = nullptr;
    // --- shared dialogs
    Element* dialogNoCoins = nullptr;
    Element* dialogNoDiam = nullptr;
    Element* dialogPurchaseConfirm = nullptr;
    Element* dialogPurchaseSuccess = nullptr;
    Element* dialogPurchaseFailed = nullptr;
    Element* dialogCoinsReward = nullptr;
    Element* dialogDiamReward = nullptr;
    Element* coinsRewardCountText = nullptr;
    Element* diamondsRewardCountText = nullptr;
    Element* purchaseConfirmButton = nullptr;
    // --- set-up and store buttons
    Element* GameConfigurationScreen = nullptr;
    Element* SetupCloseButton = nullptr;  // the back key leaves the setup screen through it
    Element* FourPlayerMenuButton = nullptr;
    Element* AdsFreeBtn = nullptr;
    // --- connectivity
    Element* noInternet = nullptr;
    Element* noInternetPopUp = nullptr;
    Element* playersNumSelection = nullptr;
    Element* onlineBtnImg = nullptr;
    Element* privateBtnImg = nullptr;

private:
    NextTable& table_;
    LocalPlayer& me_;
    // Each shared-state link with the menu widget it stands for.
    std::vector<std::pair<Element**, Element*>> registrations() const;
    void showPlayer();
    void showBalances(int coins, int diamonds);
    void askForRatingWhenDue();
    void showConnectivity();
    // Shows the no-internet message and returns true when there is no network.
    bool refusedWithoutInternet();

    // Loads the start-up scene once the old connection has closed (polled).
    void startAsNewPlayer(int triesLeft);
    static constexpr int kSwitchWaitTries = 50;
    static constexpr double kSwitchWaitStep = 0.1;

    int walletWatch_ = 0;  // the wallet's id of the balance labels' observer
    std::shared_ptr<RewardedVideo> rewardedVideo_;
    bool backHeld_ = false;  // one press, one window: a held key acts once
};

// The device's menu controller while its menu scene exists (set and cleared
// by the controller itself).
struct MenuLink {
    InitMenuScript* menu = nullptr;
    Element* lobbyScreen = nullptr;  // the match lobby's object, which opens a table

    static MenuLink& current() { return Device::current().state<MenuLink>(); }
};

}  // namespace parvanta
