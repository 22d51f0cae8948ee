// Opens the match lobby screen: the local player's avatar, the title of the
// table kind, and a fresh reset of the screen (LobbyScreen).
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class LobbyScreen;

class LobbyOpener : public Behaviour {
public:
    // The title follows the table kind each time the screen is shown.
    void onEnable() override;

    void matchPlayer();
    void setBackButton(bool active);

    Element* avatar = nullptr;
    LobbyScreen* lobbyScreen = nullptr;
    Element* backButton = nullptr;
    Element* TitleTwoPlayer = nullptr;
    Element* TitleFourPlayer = nullptr;
    Element* TitlePrivate = nullptr;
    Element* name = nullptr;
    Element* matchCanvas = nullptr;

private:
    void showTitle();
};

}  // namespace parvanta
