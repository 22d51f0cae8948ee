// Standings: placing seats as they finish or leave, paying the local player's
// prize, deciding when the match is over for this device, the results window,
// and leaving the match.
#include "match/game_finish_scrpt.h"
#include "match/game_gui_controller.h"
#include "match/match_journal.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/game_manager.h"
#include "player/number_text.h"
#include "player/static_strings.h"
#include "rules/ludo_path_object_controller.h"
#include "rules/ludo_pawn_controller.h"
#include "rules/match_codes.h"
#include "online/connection_manager.h"

namespace parvanta {
namespace {

PlayerAvatarController* panelOf(const PlayerObject& seat) {
    return seat.AvatarObject ? seat.AvatarObject->get<PlayerAvatarController>() : nullptr;
}

void keepAlive(float seconds) {
    if (auto* client = Device::current().find<RealtimeClient>()) client->setKeepAliveInBackground(seconds);
}

}  // namespace

void GameGUIController::FinishedGame() {
    const std::string id = GameManager::Instance().currentPlayer->id;
    SetFinishGame(id, id == myId);
}

int GameGUIController::GetPlayerPosition(const std::string& id) const {
    for (std::size_t i = 0; i < playerObjects.size(); ++i)
        if (playerObjects[i]->id == id) return static_cast<int>(i);
    return -1;
}

void GameGUIController::SetFinishGame(const std::string& id, bool me) {
    if (me && iFinished) return;
    const int p = GetPlayerPosition(id);
    if (p < 0) return;
    PlayerObject& seat = *playerObjects[p];
    PlayerAvatarController* panel = panelOf(seat);
    if (panel && panel->finished) return;  // a seat is placed once
    logInfo("SET FINISH");
    --ActivePlayersInRoom;
    playersFinished.push_back(playerObjects[p]);
    const int place = static_cast<int>(playersFinished.size());
    if (panel && panel->Name) panel->Name->text.clear();
    if (panel && panel->Active && p == currentPlayerIndex && !FinishWindowActive) {
        setCurrentPlayerIndex(p);
        SetTurn();
    }
    if (panel) {
        panel->Active = false;
        panel->finished = true;
        if (place == 1 && panel->Crown) panel->Crown->setActive(true);
    }
    if (seat.dice) seat.dice->setActive(false);
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening())
        journal.record({.kind = MatchEventKind::SeatPlaced, .time = engine().now(), .seat = p, .place = place});
    if (me) {
        keepAlive(StaticStrings::photonDisconnectTimeoutLong);
        iFinished = true;
        if (ActivePlayersInRoom >= 0) raiseToOthers(code(EnumPhoton::FinishedGame), myId);
        payPrize(place);
    }
    if (panel) panel->setPositionSprite(place);
    CheckPlayersIfShouldFinishGame();
}

void GameGUIController::payPrize(int place) {
    GameManager& gm = GameManager::Instance();
    MyPlayerData& record = gm.myPlayerData;
    // Prizes are whole coins, stored as plain decimal integers.
    long long prize = 0;
    if (place == 1) prize = static_cast<long long>(firstPlacePrize);
    else if (place == 2) prize = static_cast<long long>(secondPlacePrize);
    else return;
    if (place == 1) engine().playSound(WinSound);
    StringDictionary update;
    update.set(MyPlayerData::CoinsKey, formatInt(record.GetCoins() + prize));
    update.set(MyPlayerData::TotalEarningsKey, formatInt(record.GetTotalEarnings() + prize));
    if (place == 1 && gm.type == MyGameType::TwoPlayer)
        update.set(MyPlayerData::TwoPlayerWinsKey, formatInt(record.GetTwoPlayerWins() + 1LL));
    if (place == 1 && gm.type == MyGameType::FourPlayer)
        update.set(MyPlayerData::FourPlayerWinsKey, formatInt(record.GetFourPlayerWins() + 1LL));
    record.UpdateUserData_local(update);
}

void GameGUIController::CheckPlayersIfShouldFinishGame() {
    if (FinishWindowActive) return;
    const int n = ActivePlayersInRoom;
    if (n == 0) {
        StopAndFinishGame();
    } else if (n == 1 && !iFinished) {
        StopAndFinishGame();
    } else if (n == 1) {
        for (std::size_t i = 0; i < playerObjects.size(); ++i) {
            if (!seatActive(static_cast<int>(i))) continue;
            if (playerObjects[i]->id.find("_BOT") == std::string::npos) return;  // his own device places him
            CheckIfOtherPlayerIsBot();
            AddBotToListOfWinners();
            StopAndFinishGame();
            return;
        }
    } else if (n >= 2 && iFinished) {
        if (TIPButtonObject) TIPButtonObject->setActive(true);
    }
}

bool GameGUIController::CheckIfOtherPlayerIsBot() {
    for (const auto& seat : playerObjects) {
        PlayerAvatarController* panel = panelOf(*seat);
        if (panel && panel->Active && seat->id.find("_BOT") != std::string::npos) {
            panel->finished = true;
            return true;
        }
    }
    return false;
}

void GameGUIController::AddBotToListOfWinners() {
    for (std::size_t i = 0; i < playerObjects.size(); ++i) {
        PlayerAvatarController* panel = panelOf(*playerObjects[i]);
        if (panel && panel->Active && playerObjects[i]->id.find("_BOT") != std::string::npos) {
            panel->Active = false;
            playersFinished.push_back(playerObjects[i]);
            auto& journal = Device::current().state<MatchJournal>();
            if (journal.listening())
                journal.record({.kind = MatchEventKind::SeatPlaced, .time = engine().now(), .seat = static_cast<int>(i),
                                .place = static_cast<int>(playersFinished.size())});
        }
    }
}

void GameGUIController::StopAndFinishGame() {
    StopTimers();
    SetFinishGame(myId, true);
    ShowGameFinishWindow();
}

void GameGUIController::ShowGameFinishWindow() {
    if (FinishWindowActive) return;
    FinishWindowActive = true;
    if (GameFinishWindow) GameFinishWindow->setActive(true);
    std::vector<std::shared_ptr<PlayerObject>> stillPlaying;
    for (const auto& seat : playerObjects) {
        PlayerAvatarController* panel = panelOf(*seat);
        if (panel && panel->Active && !panel->finished) stillPlaying.push_back(seat);
    }
    if (gameFinishScrpt) {
        gameFinishScrpt->localPlayerId = myId;
        gameFinishScrpt->showGameFinishWindow(playersFinished, stillPlaying, static_cast<int>(firstPlacePrize),
                                              static_cast<int>(secondPlacePrize));
    }
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening()) journal.record({.kind = MatchEventKind::ResultsShown, .time = engine().now()});
}

void GameGUIController::setPlayerDisconnected(int i) {
    if (i < 0 || i >= static_cast<int>(playerObjects.size())) return;
    PlayerObject& seat = *playerObjects[i];
    PlayerAvatarController* panel = panelOf(seat);
    const bool placed = panel && panel->finished;
    if (panel && !panel->Active && !placed) return;  // already gone
    --requiredToStart;
    if (FinishWindowActive) return;
    if (!placed) {
        --ActivePlayersInRoom;
        logInfo("Active players: " + std::to_string(ActivePlayersInRoom));
    }
    if (i == currentPlayerIndex && ActivePlayersInRoom > 1) {
        // The departing seat must not be found again by the search.
        if (panel) panel->Active = false;
        setCurrentPlayerIndex(i);
        if (AllPlayersReady) SetTurn();
    }
    if (panel) panel->PlayerLeftRoom();
    if (seat.dice) seat.dice->setActive(false);
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening()) journal.record({.kind = MatchEventKind::SeatGone, .time = engine().now(), .seat = i});
    if (placed) return;
    for (LudoPawnController* pawn : seat.pawns) {
        if (pawn->currentPosition < 0 || pawn->walking()) continue;
        LudoPathObjectController& square = *pawn->path[pawn->currentPosition];
        if (square.RemovePawn(pawn)) layOutSquare(square);
    }
    for (LudoPawnController* pawn : seat.pawns) pawn->GoToInitPosition(false);
}

void GameGUIController::OnPlayerLeftRoom(const RealtimePlayer& player) {
    logInfo("Player disconnected: " + player.nickName);
    const int seat = GetPlayerPosition(player.nickName);
    if (seat >= 0) setPlayerDisconnected(seat);
    CheckPlayersIfShouldFinishGame();
}

void GameGUIController::leaveBtnClicked(int ch) {
    switch (ch) {
        case 0:
            if (leaveWindow && !leaveWindow->activeSelf()) leaveWindow->setActive(true);
            return;
        case 1: LeaveGame(false); return;
        case 2:
            if (leaveWindow) leaveWindow->setActive(false);
            return;
        default: return;
    }
}

void GameGUIController::LeaveGame(bool finishWindow) {
    if (iFinished && !finishWindow) {
        if (leaveWindow) leaveWindow->setActive(false);
        ShowGameFinishWindow();
        return;
    }
    GameManager& gm = GameManager::Instance();
    engine().media().record(engine().now(), MediaKind::Animation, "VideoAd", "AdOverlay");
    Prefs& prefs = Device::current().prefs();
    prefs.setInt("GamesPlayed", prefs.getInt("GamesPlayed", 1) + 1);
    engine().loadScene("MenuScene");
    keepAlive(StaticStrings::photonDisconnectTimeoutLong);
    if (auto* client = Device::current().find<RealtimeClient>()) client->leaveRoom(true);
    if (gm.connManager) gm.connManager->roomOwner = false;
    gm.roomOwner = false;
    gm.resetAllData();
}

void GameGUIController::ButtonClick(const std::string& id) {
    int s = GetPlayerPosition(id);
    if (s < 0) s = 0;
    if (playerObjects.empty()) return;
    PlayerAvatarController* panel = panelOf(*playerObjects[s]);
    if (!panel || !panel->Active || !PlayerInfoWindow) return;
    // The player-info window arrives with the profile screens; until then the
    // window is shown with the seat's name.
    PlayerInfoWindow->text = playerObjects[s]->name;
    PlayerInfoWindow->setActive(true);
}

void GameGUIController::TIPButton() {
    if (TIPObject) TIPObject->setActive(!TIPObject->activeSelf());
}

void GameGUIController::gameInfoClick() {
    switch (GameManager::Instance().mode) {
        case MyGameMode::Classic:
            if (gameInfoClassic) gameInfoClassic->setActive(true);
            break;
        case MyGameMode::Master:
            if (gameInfoMaster) gameInfoMaster->setActive(true);
            break;
        case MyGameMode::Quick:
            if (gameInfoQuick) gameInfoQuick->setActive(true);
            break;
    }
}

void GameGUIController::ShowHideChatWindow() {
    if (ChatWindow) ChatWindow->setActive(!ChatWindow->activeSelf());
}

void GameGUIController::ShareScreenShot() {
    engine().media().record(engine().now(), MediaKind::Screenshot, "match");
    engine().media().record(engine().now(), MediaKind::Share, std::string(StaticStrings::ShareScreenShotText));
}

}  // namespace parvanta
