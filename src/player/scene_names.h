// Names of the elements that code outside a scene looks up: the players'
// taps in tests and the simulator's autoplayer, the browser renderer's styles.
#pragma once

#include <string>

namespace parvanta::names {

inline constexpr const char* kLoginSplash = "LoginSplash";
inline constexpr const char* kMenuScene = "MenuScene";
inline constexpr const char* kGameScene = "GameScene";

// Match screen, by screen slot 0..3 (slot 0 is the local player's).
inline std::string dice(int slot) { return "Dice" + std::to_string(slot); }
inline std::string pawn(int slot, int index) { return "Pawn" + std::to_string(slot) + "_" + std::to_string(index); }
inline std::string avatarPanel(int slot) { return "Player" + std::to_string(slot); }
inline constexpr const char* kHighlight = "Highlight";
inline constexpr const char* kMatchController = "GameGui";
inline constexpr const char* kRulesController = "LudoController";
inline constexpr const char* kGameFinishWindow = "GameFinishWindow";
inline constexpr const char* kFinishLeaveButton = "FinishLeaveButton";
inline constexpr const char* kLeaveButton = "LeaveButton";
inline constexpr const char* kLeaveWindow = "LeaveWindow";
inline constexpr const char* kLeaveConfirmButton = "LeaveConfirmButton";
inline constexpr const char* kLeaveCancelButton = "LeaveCancelButton";

// Kept across scenes.
inline constexpr const char* kOnlineSession = "OnlineSession";

}  // namespace parvanta::names
