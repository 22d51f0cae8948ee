// Builds "MenuScene". For now it holds the match lobby screen (ControlAvatars
// and SetMyData with their elements); the main menu's own screens join it
// later.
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

void buildMenuScene(Engine& engine);

}  // namespace parvanta
