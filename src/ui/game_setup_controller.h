// The game setup screen: the rule mode (three toggles), the entry fee (minus
// and plus over the fixed fee list) and the start of the chosen table. A
// random table goes to matchmaking; a private table creates a room with a new
// code, or, for a player who has just joined one by code, only opens the
// lobby screen. Also the older table button, which starts a table with a
// seat count and a fee of its own.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "rules/game_modes.h"

namespace parvanta {

// A toggle of a group of which one is on at a time. The element's value is
// its state (1 on); a tap turns it on and the others of its group off. Each
// change is told to the handlers attached at that moment.
class ModeToggle : public Behaviour {
public:
    using Handler = std::function<void(bool isOn)>;

    ModeToggle() { skipFrames(); }
    void awake() override;

    bool isOn() const;
    void setIsOn(bool on);
    void addListener(Handler handler);
    void removeAllListeners();
    std::size_t listenerCount() const { return listeners_.size(); }

    // The other toggles of the group.
    std::vector<ModeToggle*> group;

private:
    std::vector<Handler> listeners_;
};

class LobbyOpener;

// The menu's lobby screen, which opens a table; null (and logged) when the
// menu has none.
LobbyOpener* lobbyOpener();
// The fee of a table is more than the player's coins: the no-coins dialog.
void showNoCoins(int coins, int fee);

// Starts a random table: opens the lobby screen with its back button and
// starts the search. What the social-login front's random start does.
void startRandomTable();

class GameSetupController : public Behaviour {
public:
    // The table the screen's choices go to, and the player whose coins
    // must cover its fee.
    GameSetupController(NextTable& table, const LocalPlayer& me) : table_(table), me_(me) { skipFrames(); }

    // Shown and hidden.
    void onEnable() override;
    void onDisable() override;

    void increaseBid();
    void decreaseBid();
    void updateBid(bool changeBidInGM);
    void changeGameMode(bool isActive, MyGameMode mode);
    void startGame();
    void setCreatedPrivateRoom();
    void hideThisScreen();

    Element* TitleTwoPlayer = nullptr;
    Element* TitleFourPlayer = nullptr;
    Element* TitlePrivate = nullptr;
    Element* bidText = nullptr;
    Element* MinusButton = nullptr;
    Element* PlusButton = nullptr;
    std::array<ModeToggle*, 3> Toggles{};
    int currentBidIndex = 0;
    std::array<MyGameMode, 3> modes{MyGameMode::Classic, MyGameMode::Quick, MyGameMode::Master};
    Element* privateRoomJoin = nullptr;

private:
    NextTable& table_;
    const LocalPlayer& me_;
};

class TableButton : public Behaviour {
public:
    TableButton() { skipFrames(); }
    // The button's taps are this component's from now on.
    void awake() override;
    void startGame();

    int tableNumber = 2;
    int fee = 0;
};

}  // namespace parvanta
