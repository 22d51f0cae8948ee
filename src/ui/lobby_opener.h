// Opens the match lobby screen: the local player's avatar, the title of the
// table kind, and a fresh reset of the screen (LobbyScreen).
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"
#include "online/next_table.h"
#include "player/local_player.h"

namespace parvanta {

class LobbyScreen;

class LobbyOpener : public Behaviour {
public:
    // The table the screen opens for, and the player whose avatar it shows.
    LobbyOpener(const NextTable& table, const LocalPlayer& me) : table_(table), me_(me) {}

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

    const NextTable& table_;
    const LocalPlayer& me_;
};

}  // namespace parvanta
