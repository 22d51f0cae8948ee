// Builds "GameScene": the board, the four seat slots with their pawns, dice,
// timers and avatar panels, the match and rules controllers, and the windows
// of the match screen.
#pragma once

#include "platform/engine.h"

namespace parvanta {

void buildGameScene(Engine& engine);

}  // namespace parvanta
