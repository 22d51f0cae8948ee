// Builds "MenuScene". For now it holds the game setup screen, the join-by-code
// dialog of private tables, the match lobby screen (ControlAvatars and
// SetMyData with their elements) and the shared no-coins dialog; the main
// menu's own screens join it later.
#pragma once

#include <string>

#include "platform/engine.h"

namespace parvanta {

namespace names::lobby {
inline constexpr const char* kController = "MatchPlayerController";  // holds ControlAvatars and SetMyData
inline constexpr const char* kCanvas = "MatchPlayersCanvas";
inline constexpr const char* kMyAvatar = "MyAvatar";
inline constexpr const char* kBackButton = "BackButton";
inline constexpr const char* kTitle2Plyr = "Title2Plyr";
inline constexpr const char* kTitle4Plyr = "Title4Plyr";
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
inline constexpr const char* kScreen = "GameConfigurationScreen";  // holds GameConfigrationController
inline constexpr const char* kTitle2Plyr = "SetupTitle2Plyr";
inline constexpr const char* kTitle4Plyr = "SetupTitle4Plyr";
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
inline constexpr const char* kDialog = "EnterPrivateCodeDialog";  // holds EnterPrivateCodeDialogController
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
}  // namespace names::dialogs

void buildMenuScene(Engine& engine);

}  // namespace parvanta
