/*
 * Fills and opens the player-info window. Both public show methods go through open, which runs
 * awake, fills the fields and only then shows the window; they differ only in whether the edit
 * button appears.
 */
#include "match/player_info_controller.h"

#include "player/static_strings.h"

namespace parvanta {
namespace {

// The search stops at the last index, so the result is within the arrays for whatever figure is
// asked. FourPlayerWins gives 6.
std::size_t indexOf(PlayerFigure figure) {
    std::size_t i = 0;
    while (i + 1 < kPlayerFigureCount && kPlayerFigures[i] != figure) ++i;
    return i;
}

}  // namespace

void PlayerInfoController::awake() {
    // Runs once, from open or earlier. With an empty built-in picture, a second run could take a
    // shown player's avatar as the default.
    if (awoken_) return;
    awoken_ = true;
    if (avatar && defaultAvatar.empty()) defaultAvatar = avatar->image;
    if (!StaticStrings::isFourPlayerModeEnabled) {
        const std::size_t four = indexOf(PlayerFigure::FourPlayerWins);
        for (Element* hide : {values[four], captions[four]})
            if (hide) hide->setActive(false);
    }
}

void PlayerInfoController::showOwnPlayerInfo(const Picture& avatarSprite, const std::string& name,
                                             const MyPlayerData& data) {
    open(true, avatarSprite, name, data);
}

void PlayerInfoController::showPlayerInfo(const Picture& avatarSprite, const std::string& name,
                                          const MyPlayerData& data) {
    open(false, avatarSprite, name, data);
}

void PlayerInfoController::open(bool editable, const Picture& avatarSprite, const std::string& name,
                                const MyPlayerData& data) {
    // Filled before it is shown, so that the first frame shows this player.
    awake();
    if (editProfileButton) editProfileButton->setActive(editable);
    fillData(avatarSprite, name, data);
    if (window) window->setActive(true);
}

void PlayerInfoController::fillData(const Picture& avatarSprite, const std::string& name, const MyPlayerData& data) {
    // The default was saved by awake before this first overwrites the image, so a player without a
    // picture does not inherit the previous one's.
    if (avatar) avatar->image = avatarSprite.empty() ? defaultAvatar : avatarSprite;
    if (playername) playername->text = name;
    const auto figures = playerFigures(data);
    for (std::size_t i = 0; i < kPlayerFigureCount; ++i)
        if (values[i]) values[i]->text = figures[i];
}

}  // namespace parvanta
