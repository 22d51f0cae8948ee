// Builds "MenuScene": the main menu's page and windows with their controller
// (InitMenuScript), the game setup screen, the join-by-code dialog of private
// tables, the match lobby screen (LobbyScreen and LobbyOpener with their
// elements) and the dialogs shared by the menu's screens. The elements of the
// main menu are named after the controller's fields, so that the browser's
// styles and the tests find them by the same names.
#pragma once

#include <string>

#include "platform/engine.h"

namespace parvanta {

namespace names::lobby {
inline constexpr const char* kController = "MatchPlayerController";  // holds LobbyScreen and LobbyOpener
inline constexpr const char* kCanvas = "MatchPlayersCanvas";
inline constexpr const char* kMyAvatar = "MyAvatar";
inline constexpr const char* kBackButton = "BackButton";
inline constexpr const char* kTitleTwoPlayer = "Title2Plyr";
inline constexpr const char* kTitleFourPlayer = "Title4Plyr";
inline constexpr const char* kTitlePrivate = "TitlePrivate";
inline constexpr const char* kClientObj = "ClientObj";
inline constexpr const char* kClientLoadingText = "ClientLoadingText";
inline constexpr const char* kRoomIDObject = "RoomIDObject";
inline constexpr const char* kRoomIDText = "RoomIDText";
inline constexpr const char* kShareButton = "ShareButton";
inline constexpr const char* kCancelButton = "CancelButton";
inline constexpr const char* kStartButtonPrivate = "StartButtonPrivate";
inline constexpr const char* kFailedToJoinRoomWindow = "FailedToJoinRoomWindow";
inline std::string oppoProgressBar(int slot) { return "OppoProgressBar" + std::to_string(slot); }
inline std::string oppoAvatar(int slot) { return "OppoAvatar" + std::to_string(slot); }
inline std::string oppoAvatarImage(int slot) { return "OppoAvatarImage" + std::to_string(slot); }
inline std::string inviteButton(int slot) { return "InviteToJoinButton" + std::to_string(slot); }
}  // namespace names::lobby

namespace names::setup {
inline constexpr const char* kScreen = "GameConfigurationScreen";  // holds GameSetupController
inline constexpr const char* kTitleTwoPlayer = "SetupTitle2Plyr";
inline constexpr const char* kTitleFourPlayer = "SetupTitle4Plyr";
inline constexpr const char* kTitlePrivate = "SetupTitlePrivate";
inline constexpr const char* kBidText = "BidText";
inline constexpr const char* kMinusButton = "MinusButton";
inline constexpr const char* kPlusButton = "PlusButton";
// Classic, Quick, Master, in this order.
inline std::string modeToggle(int index) { return "ModeToggle" + std::to_string(index); }
// Starts the table; for a private table it creates a new room.
inline constexpr const char* kStartButton = "SetupStartButton";
inline constexpr const char* kCloseButton = "SetupCloseButton";
inline constexpr const char* kPrivateRoomJoin = "PrivateRoomJoin";
inline constexpr const char* kJoinByCodeButton = "JoinByCodeButton";  // opens the dialog
}  // namespace names::setup

namespace names::joinCode {
inline constexpr const char* kDialog = "EnterPrivateCodeDialog";  // holds JoinCodeDialog
inline constexpr const char* kInput = "PrivateCodeInput";
inline constexpr const char* kHint = "PrivateCodeHint";
inline constexpr const char* kJoinButton = "PrivateCodeJoinButton";
inline constexpr const char* kCloseButton = "PrivateCodeCloseButton";
inline constexpr const char* kFailedDialog = "JoinFailedDialog";
inline constexpr const char* kFailedOkButton = "JoinFailedOkButton";
}  // namespace names::joinCode

namespace names::dialogs {
inline constexpr const char* kNoCoins = "dialogNoCoins";
inline constexpr const char* kNoCoinsOkButton = "NoCoinsOkButton";
inline constexpr const char* kNoDiamonds = "dialogNoDiam";
inline constexpr const char* kPurchaseConfirm = "dialogPurchaseConfirm";
inline constexpr const char* kPurchaseConfirmButton = "purchaseCnfrmBtn";
inline constexpr const char* kPurchaseSuccess = "dialogPurchaseSuccess";
inline constexpr const char* kPurchaseFailed = "dialogPurchaseFailed";
inline constexpr const char* kCoinsReward = "dialogCoinsReward";
inline constexpr const char* kCoinsRewardCount = "coinRewardCntText";
inline constexpr const char* kDiamondsReward = "dialogDiamReward";
inline constexpr const char* kDiamondsRewardCount = "diamondRewardCntText";
inline constexpr const char* kNoInternetPopUp = "noInternetPopUp";
inline constexpr const char* kNoInternetOkButton = "NoInternetOkButton";
}  // namespace names::dialogs

namespace names::profile {
// The window is names::menu::kWindowEditInfo (holds EditProfileController),
// opened by names::menu::kEditProfileButton.
inline constexpr const char* kNameCaption = "ProfileNameCaption";
inline constexpr const char* kNameInput = "ProfileNameInput";
inline constexpr const char* kNameHint = "ProfileNameHint";
inline constexpr const char* kBasicCaption = "BasicAvatarsCaption";
inline constexpr const char* kBasicAvatars = "BasicAvatars";  // BasicAvatar0.. inside
inline constexpr const char* kProCaption = "ProAvatarsCaption";
inline constexpr const char* kPackBuyButton = "PackBuyButton";
inline constexpr const char* kPackPrice = "PackPriceText";
inline constexpr const char* kProAvatars = "ProAvatars";  // ProAvatar0.. inside
inline constexpr const char* kSaveButton = "ProfileSaveButton";
inline std::string basicAvatar(int n) { return "BasicAvatar" + std::to_string(n); }
inline std::string proAvatar(int n) { return "ProAvatar" + std::to_string(n); }
}  // namespace names::profile

namespace names::wheel {
inline constexpr const char* kController = "FortuneWheelController";  // holds FortuneWheel
inline constexpr const char* kCoinsCaption = "WheelCoinsCaption";
inline constexpr const char* kCoinsText = "WheelCoinsText";  // follows the balance (UpdateCoinsFrameValue)
inline constexpr const char* kPointer = "WheelPointer";  // stands still above the wheel
inline constexpr const char* kCircle = "WheelCircle";
inline std::string sectorLabel(int index) { return "WheelSector" + std::to_string(index); }
inline constexpr const char* kTimerWrapper = "NextTurnTimerWrapper";
inline constexpr const char* kTimerCaption = "NextFreeTurnTimerCaption";
inline constexpr const char* kTimerText = "NextFreeTurnTimerText";
inline constexpr const char* kFreeTurnButton = "FreeTurnButton";
inline constexpr const char* kPaidTurnButton = "PaidTurnButton";
inline constexpr const char* kPaidSpinAmountText = "paidSpinAmntText";
inline constexpr const char* kOfflineHint = "WheelOfflineHint";
// On the home page, inside the menu's Fortune wheel button.
inline constexpr const char* kFreeTurnIndicatorHome = "FreeTurnIndicatorHome";
inline constexpr const char* kTimeToFreeTextHome = "timeToFreeTextHomePg";
// The reminder that fell due while the game was closed.
inline constexpr const char* kReminderDialog = "dialogReminder";
}  // namespace names::wheel

namespace names::leaderboard {
inline constexpr const char* kWindow = "WindowLeaderboard";
inline constexpr const char* kStatus = "LeaderboardStatus";
inline constexpr const char* kList = "LeaderboardList";
inline constexpr const char* kOwn = "LeaderboardOwnRank";
}  // namespace names::leaderboard

namespace names::itemShop {
// The window is names::menu::kWindowItemShop (holds ItemShopController).
inline constexpr const char* kCoinsText = "ItemShopCoinsText";
inline constexpr const char* kDiamondsText = "ItemShopDiamondsText";
// Chat, Emojis, Memes, in this order; each opens its page of cards.
inline std::string tab(int index) { return "ItemShopTab" + std::to_string(index); }
inline std::string page(int index) { return "ItemShopPage" + std::to_string(index); }
inline constexpr const char* kLanguagePicker = "ItemShopLanguagePicker";
inline constexpr const char* kLanguageCaption = "ItemShopLanguageCaption";
inline constexpr const char* kLanguageButton = "ItemShopLanguageButton";  // opens the list
inline constexpr const char* kLanguageList = "ItemShopLanguageList";  // ItemShopLanguage_<code> inside
inline constexpr const char* kChatCards = "ItemShopChatCards";    // ChatCard_<pack key> inside
inline constexpr const char* kEmojiCards = "ItemShopEmojiCards";  // EmojiCard<card> inside
inline constexpr const char* kMemeCards = "ItemShopMemeCards";    // MemeCard<card> inside
// A card's buy button and owned mark: the card's name + ItemShopCard's
// kBuySuffix and kOwnedSuffix.
}  // namespace names::itemShop

namespace names::friends {
inline constexpr const char* kWindow = "WindowFriends";
inline constexpr const char* kList = "FriendsList";
inline constexpr const char* kFilter = "FriendsFilter";
inline constexpr const char* kStatus = "FriendsStatus";
inline constexpr const char* kNotice = "FriendsNotice";
inline constexpr const char* kConfirmDialog = "FriendsRemoveDialog";
inline constexpr const char* kConfirmText = "FriendsRemoveText";
inline constexpr const char* kConfirmButton = "FriendsRemoveConfirmButton";
inline constexpr const char* kCancelButton = "FriendsRemoveCancelButton";
// The menu's invitation dialog and the element its listener sits on.
inline constexpr const char* kInvitationListener = "InvitationListener";
inline constexpr const char* kInvitationDialog = "InvitationDialog";
inline constexpr const char* kInvitationText = "InvitationText";
inline constexpr const char* kInvitationFee = "InvitationFee";
inline constexpr const char* kInvitationAccept = "InvitationAcceptButton";
inline constexpr const char* kInvitationReject = "InvitationRejectButton";
// In the match: the friend-request dialog, its notice and the seat's button.
inline constexpr const char* kRequestListener = "FriendRequestListener";
inline constexpr const char* kRequestDialog = "FriendRequestDialog";
inline constexpr const char* kRequestText = "FriendRequestText";
inline constexpr const char* kRequestAccept = "FriendRequestAcceptButton";
inline constexpr const char* kRequestReject = "FriendRequestRejectButton";
inline constexpr const char* kNewFriendNotice = "NewFriendNotice";
inline constexpr const char* kAddFriendButton = "AddFriendButton";
}  // namespace names::friends

namespace names::menu {
inline constexpr const char* kController = "MainMenu";  // holds InitMenuScript
// The main page.
inline constexpr const char* kMenuCanvas = "menuCanvas";
inline constexpr const char* kPlayerInfoButton = "PlayerInfoButton";  // the header: avatar and name
inline constexpr const char* kPlayerName = "playerName";
inline constexpr const char* kPlayerAvatar = "playerAvatar";
inline constexpr const char* kCoinsText = "coinsText";
inline constexpr const char* kDiamondsText = "diamondsText";
inline constexpr const char* kNoInternet = "noInternet";
inline constexpr const char* kOnlineButton = "onlineBtnImg";
inline constexpr const char* kPrivateButton = "privateBtnImg";
inline constexpr const char* kOfflineButton = "PlayOfflineButton";
inline constexpr const char* kSettingsButton = "SettingsButton";
inline constexpr const char* kGameModeHelpButton = "GameModeHelpButton";
inline constexpr const char* kRateButton = "RateButton";
inline constexpr const char* kQuitButton = "QuitButton";
// Buttons of screens still to come: shown, not interactable.
inline constexpr const char* kStoreButton = "StoreButton";
inline constexpr const char* kFortuneWheelButton = "FortuneWheelButton";
inline constexpr const char* kItemShopButton = "ItemShopButton";
inline constexpr const char* kLeaderboardButton = "LeaderboardButton";
inline constexpr const char* kFriendsButton = "FriendsButton";
inline constexpr const char* kInviteRewardText = "InviteRewardText";
// Plays a rewarded video.
inline constexpr const char* kFreeCoinsButton = "FreeCoinsButton";

// Online table size: 2 or 4 players, then the game setup screen.
inline constexpr const char* kWindowPlayerNum = "WindowPlayerNum";
inline constexpr const char* kTwoPlayerButton = "TwoPlayerMenuButton";
inline constexpr const char* kFourPlayerButton = "FourPlayerMenuButton";
// Practice against the computer: 2 or 4 seats, then the game setup screen.
inline constexpr const char* kWindowGameSelect = "WindowGameSelect";
inline constexpr const char* kTwoPlayerComputerButton = "TwoPlayerComputerButton";
inline constexpr const char* kFourPlayerComputerButton = "FourPlayerComputerButton";

inline constexpr const char* kWindowSettings = "WindowSettings";
inline constexpr const char* kSoundsToggle = "Sounds";
inline constexpr const char* kVibrationsToggle = "Vibrations";
inline constexpr const char* kNotificationsToggle = "Notifications";
inline constexpr const char* kSwitchUserButton = "SwitchUserButton";  // asks first
inline constexpr const char* kWindowSwitchUser = "WindowSwitchUser";
inline constexpr const char* kSwitchUserConfirmButton = "SwitchUserConfirmButton";

inline constexpr const char* kWindowGameModeInfo = "WindowGameModeInfo";
inline constexpr const char* kWindowClassicInfo = "WindowClassicInfo";
inline constexpr const char* kWindowQuickInfo = "WindowQuickInfo";
inline constexpr const char* kWindowMasterInfo = "WindowMasterInfo";
// The help window's page buttons: the page's name + this.
inline constexpr const char* kPageButtonSuffix = "Button";

inline constexpr const char* kWindowPlayerInfo = "WindowPlayerInfo";
inline constexpr const char* kPlayerInfoText = "PlayerInfoText";
inline constexpr const char* kEditProfileButton = "EditProfileButton";
inline constexpr const char* kWindowEditInfo = "WindowEditInfo";
inline constexpr const char* kRateWindow = "rateWindow";
inline constexpr const char* kRateNowButton = "RateNowButton";
inline constexpr const char* kRateLaterButton = "RateLaterButton";
inline constexpr const char* kWindowLoadingPlayers = "WindowLoadingPlayers";
inline constexpr const char* kWindowStore = "WindowStore";
inline constexpr const char* kCoinsTextShop = "coinsTextShop";
inline constexpr const char* kDiamondsTextShop = "diamondsTextShop";
inline constexpr const char* kStoreTab = "StoreTab";  // + 0, 1, 2
inline constexpr const char* kAdsFreeButton = "AdsFreeBtn";  // the remove-ads product's button
// The store's pages, one per tab (Coins, Diamonds, Offers), and the product
// buttons on them: each button's label says what it gives and holds the
// price label.
inline std::string storePage(int tab) { return "StorePage" + std::to_string(tab); }
inline std::string buyItemButton(int index) { return index == 0 ? kAdsFreeButton : "BuyItem" + std::to_string(index); }
inline std::string buyItemPrice(int index) { return "BuyItemPrice" + std::to_string(index); }
inline constexpr const char* kWindowItemShop = "WindowItemShop";
inline constexpr const char* kWindowFortuneWheel = "WindowFortuneWheel";
inline constexpr const char* kWindowAppQuit = "windowAppQuit";
inline constexpr const char* kQuitConfirmButton = "QuitConfirmButton";  // exitApplicationFn(1)
inline constexpr const char* kQuitCancelButton = "QuitCancelButton";    // exitApplicationFn(0)
// Every menu window's and shared dialog's closing button: its name + this.
inline constexpr const char* kCloseSuffix = "CloseButton";
inline std::string closeButton(const std::string& window) { return window + kCloseSuffix; }
}  // namespace names::menu

void buildMenuScene(Engine& engine);

}  // namespace parvanta
