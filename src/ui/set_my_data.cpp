#include "ui/set_my_data.h"

#include "ui/control_avatars.h"
#include "platform/log.h"
#include "player/game_manager.h"

namespace parvanta {

void SetMyData::onEnable() { showTitle(); }

void SetMyData::showTitle() {
    const MyGameType type = GameManager::Instance().type;
    if (TitleTwoPlayer) TitleTwoPlayer->setActive(type == MyGameType::TwoPlayer);
    if (TitleFourPlayer) TitleFourPlayer->setActive(type == MyGameType::FourPlayer);
    if (TitlePrivate) TitlePrivate->setActive(type == MyGameType::Private);
}

void SetMyData::MatchPlayer() {
    const GameManager& gm = GameManager::Instance();
    if (!gm.avatarMy.empty() && avatar) avatar->image = gm.avatarMy;
    // The screen may already be shown from an earlier search, in which case
    // no onEnable comes to refresh the title.
    showTitle();
    if (controlAvatars)
        controlAvatars->reset();
    else
        logError("SetMyData: the lobby screen is not connected; the lobby cannot open");
}

void SetMyData::setBackButton(bool active) {
    if (backButton) backButton->setActive(active);
}

}  // namespace parvanta
