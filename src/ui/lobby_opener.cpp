#include "ui/lobby_opener.h"

#include "ui/lobby_screen.h"
#include "platform/log.h"
#include "online/next_table.h"
#include "player/local_player.h"

namespace parvanta {

void LobbyOpener::onEnable() { showTitle(); }

void LobbyOpener::showTitle() {
    const MyGameType type = NextTable::current().type;
    if (TitleTwoPlayer) TitleTwoPlayer->setActive(type == MyGameType::TwoPlayer);
    if (TitleFourPlayer) TitleFourPlayer->setActive(type == MyGameType::FourPlayer);
    if (TitlePrivate) TitlePrivate->setActive(type == MyGameType::Private);
}

void LobbyOpener::matchPlayer() {
    const LocalPlayer& me = LocalPlayer::current();
    if (!me.avatar.empty() && avatar) avatar->image = me.avatar;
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
