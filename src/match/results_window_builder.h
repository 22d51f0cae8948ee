// Builds the match screen's results window and the seats' avatar panels and
// wires their components. Positions are in screen units of a 1080 x 1920
// portrait screen, origin at the top-left, y downward; a child's position is
// relative to its parent's centre. Sizes and looks come from the renderer's
// style for each element's name and kind.
#pragma once

#include "match/results_window.h"
#include "match/player_avatar_controller.h"
#include "platform/engine.h"

namespace parvanta {

// "GameFinishWindow" (hidden until the match controller opens it) holding the
// winner layout ("WinnerLayout") and the general layout ("GeneralLayout"),
// four rows each, and the buttons "FinishLeaveButton" and "FinishShareButton",
// whose onClick the match controller binds. The returned component lives on
// "GameFinishWindow"; its localPlayerId is left for the match controller.
ResultsWindow& buildResultsWindow(Engine& engine, Element& parent);

// The avatar panel of seat slot 0..3 ("Player<slot>"): Name, Avatar, Timer,
// and the hidden markers LeftRoom, Crown and Position. Slot 0 sits below the
// board on the left, 1 above it on the left, 2 above it on the right, 3 below
// it on the right. A slot outside 0..3 is logged and placed like slot 0.
PlayerAvatarController& buildAvatarPanel(Engine& engine, Element& parent, int slot);

}  // namespace parvanta
