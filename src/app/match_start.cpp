/*
 * Starts matches by driving the menu. The online starts share one path: find the fee's place in
 * the list, bring up the setup screen, choose mode and fee through its controls, then press start;
 * joining by code leaves that path after the screen is up and goes through the code dialog. The
 * offline start uses no setup screen and writes the table itself before it opens the lobby and
 * starts matchmaking. Failures come back as false with a log line, and what was done before a
 * failed tap is not undone.
 */
#include "app/match_start.h"
#include "online/online_links.h"

#include <string>

#include "app/menu_scene.h"
#include "player/scene_names.h"
#include "online/online_session.h"
#include "ui/lobby_screen.h"
#include "ui/join_code_dialog.h"
#include "ui/game_setup_controller.h"
#include "ui/lobby_opener.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "platform/realtime.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

// The result is false so that a caller can log and leave in one return statement.
bool refuse(const std::string& why) {
    logWarning("The match against the computer does not start: " + why);
    return false;
}

bool refuseOnline(const std::string& why) {
    logWarning("The online table does not start: " + why);
    return false;
}

// Gives the place of an exact match in the fee list, or -1; a fee between two listed values is not
// rounded.
int bidIndexOf(int fee) {
    for (int i = 0; i < StaticStrings::bidCount; ++i)
        if (StaticStrings::bidValues[static_cast<std::size_t>(i)] == fee) return i;
    return -1;
}

// What the main menu's table buttons do before a player sees the setup
// screen: the table kind, not against the computer, the screen shown afresh.
// Null, with a log line, when a player could not get there.
GameSetupController* openSetupScreen(MyGameType type) {
    Device& device = Device::current();
    Engine& engine = device.engine();
    std::string refusal;
    const RealtimeClient* client = device.find<RealtimeClient>();
    Element* screen = engine.find(names::setup::kScreen);
    GameSetupController* setup = screen ? screen->get<GameSetupController>() : nullptr;
    // The first reason that applies is the one logged. The chain runs before the table is touched,
    // so a refusal here leaves NextTable and the screen as they were.
    if (engine.activeScene() != names::kMenuScene)
        refusal = "not in the menu";
    else if (!deviceIsReachable())
        refusal = "the device has no network";
    else if (!OnlineLinks::current().session)
        refusal = "there is no connection object";
    else if (client && client->inRoom())
        refusal = "a room is already under way";
    else if (!setup)
        refusal = "the menu has no game setup screen";
    if (!refusal.empty()) {
        refuseOnline(refusal);
        return nullptr;
    }
    NextTable& nextTable = NextTable::current();
    // Clears what an earlier match against the computer may have left, and does so with the kind
    // before the screen comes up again, so the screen starts from the right table.
    nextTable.offLineActive = false;
    nextTable.type = type;
    // Off and then on, so the screen is activated afresh even if it was already showing.
    screen->setActive(false);
    screen->setActive(true);
    return setup;
}

// The player's taps on the mode toggle and on plus until the fee shows.
bool chooseModeAndFee(GameSetupController& setup, MyGameMode mode, int bidIndex) {
    // Modes and toggles are matched by index, so Toggles must be at least as long as modes. A mode
    // without a toggle is passed over without a refusal, and the screen keeps the mode it had.
    for (std::size_t i = 0; i < setup.modes.size(); ++i)
        if (setup.modes[i] == mode && setup.Toggles[i]) setup.Toggles[i]->element().click();
    // Counts on the button's own handler to raise currentBidIndex. From index 0 to index 3 it
    // takes three taps if each moves one step. Only plus is pressed, so an index already past the
    // wanted one stays where it is.
    while (setup.currentBidIndex < bidIndex)
        if (!setup.PlusButton || !setup.PlusButton->click()) return refuseOnline("the plus button does not take the tap");
    return true;
}

// The start button; false when the no-coins dialog answered it.
bool pressStart() {
    // Hidden before the tap, so that if the dialog is active after it, this tap must have opened
    // it. Without a dialog, a lack of coins can't be noticed here.
    Element* noCoins = OnlineLinks::current().noCoinsDialog;
    if (noCoins) noCoins->setActive(false);  // a player closes it before trying again
    Element* start = Device::current().engine().find(names::setup::kStartButton);
    if (!start || !start->click()) return refuseOnline("the start button does not take the tap");
    if (noCoins && noCoins->activeSelf()) return refuseOnline("the coins do not cover the fee");
    return true;
}

bool startFromSetupScreen(MyGameType type, MyGameMode mode, int fee) {
    // The fee is checked before the screen is opened, so an unlisted fee changes nothing in the
    // menu.
    const int bidIndex = bidIndexOf(fee);
    if (bidIndex < 0) return refuseOnline(std::to_string(fee) + " is not one of the setup screen's fees");
    GameSetupController* setup = openSetupScreen(type);
    if (!setup || !chooseModeAndFee(*setup, mode, bidIndex)) return false;
    return pressStart();
}

}  // namespace

bool startOnlineMatch(MyGameMode mode, MyGameType type, int fee) {
    // A private table would pass through the same path and create a room, so it is turned away
    // before anything is opened.
    if (type == MyGameType::Private) return refuseOnline("a private table is created or joined, not searched for");
    return startFromSetupScreen(type, mode, fee);
}

bool createPrivateTable(MyGameMode mode, int fee) { return startFromSetupScreen(MyGameType::Private, mode, fee); }

bool joinPrivateTable(const std::string& code) {
    // Opening the screen also sets the table's kind to Private, which the join needs before the
    // dialog is used.
    if (!openSetupScreen(MyGameType::Private)) return false;
    Engine& engine = Device::current().engine();
    Element* open = engine.find(names::setup::kJoinByCodeButton);
    if (!open || !open->click()) return refuseOnline("the join-by-code button does not take the tap");
    Element* dialogElement = engine.find(names::joinCode::kDialog);
    auto* dialog = dialogElement ? dialogElement->get<JoinCodeDialog>() : nullptr;
    if (!dialog) return refuseOnline("the menu has no join-by-code dialog");
    // The code goes in before the tap, because whether the join button takes the tap depends on
    // what has been typed.
    dialog->setInput(code);
    if (!dialog->joinButton || !dialog->joinButton->click())
        return refuseOnline("the join button does not take the code \"" + code + "\"");
    return true;
}

bool startPrivateMatchNow() {
    Element* start = Device::current().engine().find(names::lobby::kStartButtonPrivate);
    if (!start || !start->click()) return refuseOnline("the lobby's start button does not take the tap");
    return true;
}

bool startOfflineMatch(MyGameMode mode, int seats, int fee) {
    Device& device = Device::current();
    Engine& engine = device.engine();
    NextTable& nextTable = NextTable::current();
    // The checks from here on come before the first write to the table, so a refused start leaves
    // it as it was.
    if (engine.activeScene() != names::kMenuScene) return refuse("not in the menu");
    if (seats < 2 || seats > 4) return refuse(std::to_string(seats) + " seats; a table has 2 to 4");
    if (fee < 0) return refuse("a negative fee");
    // Needed even against the computer, since the session's matchmaker starts this match too.
    OnlineSession* connection = OnlineLinks::current().session;
    if (!connection) return refuse("there is no connection object");
    const Element* lobbyObject = engine.find(names::lobby::kController);
    LobbyOpener* opener = lobbyObject ? lobbyObject->get<LobbyOpener>() : nullptr;
    if (!opener || !opener->lobbyScreen) return refuse("the menu has no lobby screen");
    const RealtimeClient* client = device.find<RealtimeClient>();
    if (client && client->inRoom()) return refuse("a room is already under way");
    // Coins equal to the fee are enough: 500 coins cover a fee of 500, 499 do not.
    if (LocalPlayer::current().record.getCoins() < fee) {
        if (Element* dialog = OnlineLinks::current().noCoinsDialog) dialog->setActive(true);
        return refuse("the coins do not cover the fee of " + std::to_string(fee));
    }

    // The kind has to be set before matchPlayer, whose lobby reset reads it to size the table.
    nextTable.offLineActive = true;
    nextTable.type = seats == 2 ? MyGameType::TwoPlayer : MyGameType::FourPlayer;
    nextTable.payoutCoins = fee;
    nextTable.mode = mode;
    opener->matchPlayer();
    opener->setBackButton(true);
    // The lobby's reset sizes the table by its kind; a three-seat table is
    // a four-seat kind with one seat fewer.
    nextTable.requiredPlayers = seats;
    // Drawn after the seat count is final, so the lobby shows places for the seats really wanted.
    opener->lobbyScreen->showOpponentSeats();
    // Comes last, because matchmaking works from the table and lobby prepared above.
    connection->matchmaker().joinRoomAndStartGame();
    return true;
}

}  // namespace parvanta
