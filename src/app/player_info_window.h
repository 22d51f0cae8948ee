// The player-info window's contents, the same in the menu and in a match:
// the avatar, then the name and a row per figure (caption and value), which
// the window's PlayerInfoController fills each time it opens.
#pragma once

#include "match/player_info_controller.h"
#include "platform/engine.h"

namespace parvanta {

inline constexpr const char* kPlayerInfoAvatar = "PlayerInfoAvatar";
inline constexpr const char* kPlayerInfoText = "PlayerInfoText";  // the name and the rows
inline constexpr const char* kPlayerInfoName = "PlayerInfoName";

// The name the row of a figure is built under: its value is this + "Value",
// its caption this + "Text".
const char* playerFigureElementName(PlayerFigure figure);

// Adds the contents to `window` and a PlayerInfoController to it.
PlayerInfoController& buildPlayerInfoContent(Engine& engine, Element& window);

}  // namespace parvanta
