/*
 * Writes the setup screen's choices into the shared NextTable and starts the table they describe.
 * Opening the screen attaches handlers to the mode toggles and resets the fee and the mode; later
 * taps change the table at once, so startGame only has to read it. Starting checks the coins
 * first, then searches for a random table, creates a private room or keeps the one joined by code,
 * and opens the lobby. Closing the screen resets what it displays but leaves the table's choices
 * alone. TableButton takes a shorter way, with a seat count and fee of its own.
 */
#include "ui/game_setup_controller.h"
#include "online/online_links.h"

#include <string>

#include "player/scene_names.h"
#include "online/online_session.h"
#include "ui/init_menu_script.h"
#include "ui/lobby_opener.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/static_strings.h"

namespace parvanta {
namespace {

constexpr int kLastBidIndex = StaticStrings::bidCount - 1;

void setShown(Element* element, bool shown) {
    if (element) element->setActive(shown);
}

}  // namespace

LobbyOpener* lobbyOpener() {
    const Element* object = MenuLink::current().lobbyScreen;
    LobbyOpener* opener = object ? object->get<LobbyOpener>() : nullptr;
    if (!opener) logError("The lobby screen is not registered; the table cannot open");
    return opener;
}

void showNoCoins(int coins, int fee) {
    logInfo("The coins (" + std::to_string(coins) + ") do not cover the fee of " + std::to_string(fee));
    if (Element* dialog = OnlineLinks::current().noCoinsDialog) dialog->setActive(true);
}


// --- ModeToggle

void ModeToggle::awake() {
    // A tap asks for on, not for the opposite, so tapping the toggle that is already on changes
    // nothing and cannot leave the group with none on.
    element().onClick = [this] { setIsOn(true); };
}

bool ModeToggle::isOn() const { return element().value != 0; }

void ModeToggle::setIsOn(bool on) {
    // Setting the present state again tells no handler; onEnable has to allow for this.
    if (isOn() == on) return;
    element().value = on ? 1 : 0;
    // Copied: a handler may detach the handlers.
    const std::vector<Handler> handlers = listeners_;
    for (const Handler& handler : handlers) handler(on);
    // Only turning on reaches the others, so their setIsOn(false) spreads no further. This
    // toggle's handlers have heard true before the others' hear false.
    if (on)
        for (ModeToggle* other : group)
            if (other && other != this) other->setIsOn(false);
}

void ModeToggle::addListener(Handler handler) { listeners_.push_back(std::move(handler)); }

void ModeToggle::removeAllListeners() { listeners_.clear(); }

// --- the random start

void startRandomTable() {
    LobbyOpener* opener = lobbyOpener();
    // Without a lobby screen the search is not started either.
    if (!opener) return;
    opener->matchPlayer();
    opener->setBackButton(true);
    if (OnlineSession* session = OnlineLinks::current().session)
        session->matchmaker().joinRoomAndStartGame();
    else
        logError("The random table cannot start: there is no connection object");
}

// --- GameSetupController

void GameSetupController::onEnable() {
    // Each opening adds one handler per toggle. This relies on onDisable having removed the
    // earlier ones, or a change would be told twice.
    for (std::size_t i = 0; i < Toggles.size(); ++i) {
        if (!Toggles[i]) continue;
        const MyGameMode mode = modes[i];
        Toggles[i]->addListener([this, mode](bool isOn) { changeGameMode(isOn, mode); });
    }
    currentBidIndex = 0;
    updateBid(true);
    if (Toggles[0]) Toggles[0]->setIsOn(true);
    NextTable& nextTable = table_;
    // Set directly as well: onDisable leaves the first toggle on, so at the next opening
    // setIsOn(true) above returns early and no handler writes the mode.
    nextTable.mode = MyGameMode::Classic;
    setShown(TitleTwoPlayer, nextTable.type == MyGameType::TwoPlayer);
    setShown(TitleFourPlayer, nextTable.type == MyGameType::FourPlayer);
    setShown(TitlePrivate, nextTable.type == MyGameType::Private);
    if (nextTable.type == MyGameType::Private) setShown(privateRoomJoin, true);
}

void GameSetupController::onDisable() {
    // Detached first, so that the reset below tells nobody.
    for (ModeToggle* toggle : Toggles)
        if (toggle) toggle->removeAllListeners();
    setShown(privateRoomJoin, false);
    currentBidIndex = 0;
    // False resets the label and buttons but not the table. If the fourth fee was chosen, the
    // label returns to the first while payoutCoins keeps the fourth for the table being started.
    // The mode survives likewise, as the toggles have no handlers now.
    updateBid(false);
    if (Toggles[0]) Toggles[0]->setIsOn(true);
}

void GameSetupController::updateBid(bool changeBidInGM) {
    // The index is used unchecked, so currentBidIndex must lie between 0 and kLastBidIndex;
    // increaseBid and decreaseBid stop at these ends.
    const auto index = static_cast<std::size_t>(currentBidIndex);
    if (bidText) bidText->text = std::string(StaticStrings::bidValuesStrings[index]);
    if (changeBidInGM) table_.payoutCoins = StaticStrings::bidValues[index];
    if (MinusButton) MinusButton->interactable = currentBidIndex != 0;
    if (PlusButton) PlusButton->interactable = currentBidIndex != kLastBidIndex;
}

void GameSetupController::increaseBid() {
    if (currentBidIndex >= kLastBidIndex) return;
    ++currentBidIndex;
    updateBid(true);
}

void GameSetupController::decreaseBid() {
    if (currentBidIndex < 1) return;
    --currentBidIndex;
    updateBid(true);
}

void GameSetupController::changeGameMode(bool isActive, MyGameMode mode) {
    // The toggle being switched off reports last and must be ignored. Tapping Quick while Classic
    // is on sends true for Quick, then false for Classic; acting on the second would undo the
    // choice.
    if (isActive) table_.mode = mode;
}

void GameSetupController::startGame() {
    NextTable& nextTable = table_;
    // Coins equal to the fee are enough: 100 coins pay a fee of 100, 99 do not.
    if (me_.record.getCoins() < nextTable.payoutCoins) {
        // A room joined by code before the fee was known is left again.
        RealtimeClient* client = Device::current().find<RealtimeClient>();
        if (client && client->inRoom()) client->leaveRoom(true);
        showNoCoins(me_.record.getCoins(), nextTable.payoutCoins);
        return;
    }
    if (nextTable.type != MyGameType::Private) {
        startRandomTable();
        return;
    }
    // A player who joined by code already has a room, so only the lobby is opened; creating one
    // here would be for the room's maker alone.
    if (!nextTable.joinedByCode) {
        if (!OnlineLinks::current().session) {
            logError("The private table cannot start: there is no connection object");
            return;
        }
        OnlineLinks::current().session->createPrivateRoom();
    }
    if (LobbyOpener* opener = lobbyOpener()) opener->matchPlayer();
}

void GameSetupController::setCreatedPrivateRoom() { table_.joinedByCode = false; }

void GameSetupController::hideThisScreen() { element().setActive(false); }

// --- TableButton

void TableButton::awake() {
    element().onClick = [this] { startGame(); };
}

void TableButton::startGame() {
    NextTable& nextTable = NextTable::current();
    nextTable.requiredPlayers = tableNumber;
    const int coins = LocalPlayer::current().record.getCoins();
    if (coins < fee) {
        showNoCoins(coins, fee);
        return;
    }
    // Written only once the coins cover it, so a refused tap leaves the previous fee in place.
    nextTable.payoutCoins = fee;
    if (nextTable.offlineMode) {
        // The flag keeps a second tap from loading the game scene again.
        if (!nextTable.gameSceneStarted) {
            engine().loadScene(names::kGameScene);
            nextTable.gameSceneStarted = true;
        }
        return;
    }
    nextTable.tableNumber = tableNumber;
    startRandomTable();
}

}  // namespace parvanta
