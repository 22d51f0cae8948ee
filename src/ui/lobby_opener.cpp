#include "ui/lobby_opener.h"

#include "ui/lobby_screen.h"
#include "platform/log.h"

namespace parvanta {

void LobbyOpener::onEnable() { showTitle(); }

void LobbyOpener::showTitle() {
    const MyGameType type = table_.type;
    if (TitleTwoPlayer) TitleTwoPlayer->setActive(type == MyGameType::TwoPlayer);
    if (TitleFourPlayer) TitleFourPlayer->setActive(type == MyGameType::FourPlayer);
    if (TitlePrivate) TitlePrivate->setActive(type == MyGameType::Private);
}

void LobbyOpener::matchPlayer() {
    if (!me_.avatar.empty() && avatar) avatar->image = me_.avatar;
    // The screen may already be shown from an earlier search, in which case
    // no onEnable comes to refresh the title.
    showTitle();
    if (lobbyScreen)
        lobbyScreen->reset();
    else
        logError("LobbyOpener: the lobby screen is not connected; the lobby cannot open");
}

void LobbyOpener::setBackButton(bool active) {
    if (backButton) backButton->setActive(active);
}

}  // namespace parvanta
