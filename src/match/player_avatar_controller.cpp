/*
 * Changes a seat's panel when its player leaves or is placed; the finished flag, set by the
 * standings, keeps a placed panel from being marked as left.
 */
#include "match/player_avatar_controller.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace parvanta {

void PlayerAvatarController::playerLeftRoom() {
    if (finished) return;
    engine().playSound(PlayerLeftRoomAudio);
    Active = false;
    if (Name) Name->text.clear();
    if (leftRoomObject) leftRoomObject->setActive(true);
}

void PlayerAvatarController::setPositionSprite(int place) {
    if (!Position) {
        logWarning("Avatar panel has no place badge; place " + std::to_string(place) + " not shown");
        return;
    }
    // Place 3 takes picture 2. Place 0 needs its own test: it would pass the size check and then
    // index before the first picture.
    if (place < 1 || static_cast<std::size_t>(place) > PositionSprites.size()) {
        logWarning("Avatar panel has no badge picture for place " + std::to_string(place));
        return;
    }
    Position->image = PositionSprites[static_cast<std::size_t>(place) - 1];
    Position->setActive(true);
}

void PlayerAvatarController::playerFinishedGame() {}

}  // namespace parvanta
