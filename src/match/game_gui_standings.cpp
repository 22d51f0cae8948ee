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
#include "player/bounded_sum.h"
#include "player/wallet.h"
#include "player/game_manager.h"
#include "wire/number_text.h"
#include "player/static_strings.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"
#include "player/local_identity.h"

namespace parvanta {
namespace {

// Finishes and departures go to the match state as inputs, through applyLocal or
// lockstep_.receive, and showPlaced and showGone then draw the facts about them. Both copy the
// number of seats still playing into ActivePlayersInRoom and end in
// CheckPlayersIfShouldFinishGame, which may put in a finish for the local player in turn.
// iFinished, playersFinished and FinishWindowActive carry the outcome from one method to the next:
// a placed local player is not finished again, and the results are listed once. A seat's index in
// playerObjects is its number throughout.
PlayerAvatarController* panelOf(const PlayerObject& seat) {
    return seat.AvatarObject ? seat.AvatarObject->get<PlayerAvatarController>() : nullptr;
}

// Looks the client up on each call and does nothing when the device has none, so callers need no
// check of their own.
void keepAlive(float seconds) {
    if (auto* client = Device::current().find<RealtimeClient>()) client->setKeepAliveInBackground(seconds);
}

}  // namespace

// Finishes whoever the manager holds as the current player, not necessarily the local one. That
// player must be set, as it is read without a test.
void GameGUIController::FinishedGame() {
    const std::string id = GameManager::Instance().currentPlayer->id;
    SetFinishGame(id, id == myId);
}

// Turns an id into a seat number by a linear search. The first match wins and -1 means no seat has
// the id, so callers test the sign before they index.
int GameGUIController::GetPlayerPosition(const std::string& id) const {
    for (std::size_t i = 0; i < playerObjects.size(); ++i)
        if (playerObjects[i]->id == id) return static_cast<int>(i);
    return -1;
}

void GameGUIController::SetFinishGame(const std::string& id, bool me) {
    // Only the local player is stopped here, by the flag showPlaced sets. A repeated finish for
    // another seat goes on to applyLocal.
    if (me && iFinished) return;
    const int p = GetPlayerPosition(id);
    if (p < 0 || !hasMatch_) return;
    applyLocal({InputKind::Finish, p});
}

// A seat placed by the match: its panel, badge and crown, and for the
// local player his prize and the news for the others.
void GameGUIController::showPlaced(const MatchFact& fact) {
    // The seat number indexes playerObjects directly, so the fact must name an existing seat.
    const int p = fact.seat;
    PlayerObject& seat = *playerObjects[static_cast<std::size_t>(p)];
    PlayerAvatarController* panel = panelOf(seat);
    logInfo("SET FINISH");
    // The count is taken from the fact instead of being lowered here, and it has to be in place
    // before the end check at the bottom reads it.
    ActivePlayersInRoom = fact.playing;
    // Seats are appended as they are placed, so the list ShowGameFinishWindow passes on is in
    // finishing order.
    playersFinished.push_back(playerObjects[static_cast<std::size_t>(p)]);
    const int place = fact.place;
    if (panel && panel->Name) panel->Name->text.clear();
    if (panel) {
        // With Active off, seatActive skips this seat when the turn is passed, ButtonClick ignores
        // it, and the results window no longer lists it as playing.
        panel->Active = false;
        panel->finished = true;
        if (place == 1 && panel->Crown) panel->Crown->setActive(true);
    }
    if (seat.dice) seat.dice->setActive(false);
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening())
        journal.record({.kind = MatchEventKind::SeatPlaced, .time = engine().now(), .seat = p, .place = place});
    if (p == myIndex) {
        keepAlive(StaticStrings::photonDisconnectTimeoutLong);
        // Must be set before the end check below. If the local player is placed and one seat
        // remains, the check would otherwise see a count of 1 with iFinished false and try to
        // finish him again.
        iFinished = true;
        // The message carries the player's id, not his seat number; OnEvent on the receiving side
        // turns it back into a seat.
        if (ActivePlayersInRoom >= 0) raiseToOthers(code(EnumPhoton::FinishedGame), myId);
        payPrize(place);
    }
    if (panel) panel->setPositionSprite(place);
    CheckPlayersIfShouldFinishGame();
}

// Pays places 1 and 2 and returns for the rest before anything is touched. If the first prize is
// 500, winning a two-player match adds 500 to the total earnings, 1 to the two-player wins and 500
// coins. Second place changes only earnings and coins.
void GameGUIController::payPrize(int place) {
    // Prizes are whole coins, stored as plain decimal integers.
    long long prize = 0;
    if (place == 1) prize = static_cast<long long>(firstPlacePrize);
    else if (place == 2) prize = static_cast<long long>(secondPlacePrize);
    else return;
    // Played before the wallet test, so the winner hears it even when no prize can be paid.
    if (place == 1) engine().playSound(WinSound);
    // Both are needed: record_ gives the old totals, wallet_ takes the new ones.
    if (!wallet_ || !record_) {
        logError("The match was given no wallet: the prize of place " + std::to_string(place) + " is not paid");
        return;
    }
    StringDictionary statistics;
    // Statistics are stored as new totals in text form, so the old value is read and summed here.
    // The coins, by contrast, are handed to the wallet as a change.
    const auto add = [&statistics](const std::string& key, int value, long long change) {
        statistics.set(key, formatInt(boundedSum(value, change, key)));
    };
    add(MyPlayerData::TotalEarningsKey, record_->GetTotalEarnings(), prize);
    if (place == 1 && setup_.type == MyGameType::TwoPlayer)
        add(MyPlayerData::TwoPlayerWinsKey, record_->GetTwoPlayerWins(), 1);
    if (place == 1 && setup_.type == MyGameType::FourPlayer)
        add(MyPlayerData::FourPlayerWinsKey, record_->GetFourPlayerWins(), 1);
    // Coins and statistics go in one call, so a single wallet change covers the whole prize.
    wallet_->change(Currency::Coins, prize, statistics);
}

// What only this device decides about the end: its own player placed as
// the last one playing, or the tip shown while others play on after him.
// The match state places a computer seat left alone and ends the match
// when nobody plays (the results window opens then).
void GameGUIController::CheckPlayersIfShouldFinishGame() {
    // Once the results window is open, later placings and departures decide nothing here.
    if (FinishWindowActive || !hasMatch_) return;
    const int n = ActivePlayersInRoom;
    // A count of 1 matters only while the local player is unplaced. With the count at 1 and
    // iFinished true, neither branch runs and the end is left to the match state.
    if (n == 1 && !iFinished) {
        StopAndFinishGame();
    } else if (n >= 2 && iFinished) {
        if (TIPButtonObject) TIPButtonObject->setActive(true);
    }
}

// Asks the match state, not the seat objects, so a computer seat already placed or gone does not
// count.
bool GameGUIController::CheckIfOtherPlayerIsBot() {
    if (!hasMatch_) return false;
    for (const SeatState& seat : lockstep_.state().seats)
        if (seat.status == SeatStatus::Playing && seat.computer) return true;
    return false;
}

void GameGUIController::AddBotToListOfWinners() {
    // The match state places a computer seat left alone by itself.
}

void GameGUIController::StopAndFinishGame() {
    // The rings are hidden even when there is no match state to finish.
    StopTimers();
    if (!hasMatch_) return;
    // The count that led here does not say who is left, so the local seat's own status is checked.
    // After he is placed, another call applies nothing.
    const MatchState& state = lockstep_.state();
    if (myIndex < static_cast<int>(state.seats.size()) && state.seats[static_cast<std::size_t>(myIndex)].status == SeatStatus::Playing)
        applyLocal({InputKind::Finish, myIndex});  // its MatchOver fact opens the results window
}

void GameGUIController::ShowGameFinishWindow() {
    if (FinishWindowActive) return;
    // Set before the rest of the work, so a second call neither lists the seats again nor records
    // the results twice.
    FinishWindowActive = true;
    if (GameFinishWindow) GameFinishWindow->setActive(true);
    std::vector<std::shared_ptr<PlayerObject>> stillPlaying;
    for (const auto& seat : playerObjects) {
        PlayerAvatarController* panel = panelOf(*seat);
        // A seat without a panel is left out of this list, as its state cannot be read.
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
    if (i < 0 || i >= static_cast<int>(playerObjects.size()) || !hasMatch_) return;
    // The service reports a player who becomes inactive and, later, the same
    // player gone for good: a departure counts once.
    if (leftRoom_.size() < playerObjects.size()) leftRoom_.resize(playerObjects.size(), false);
    if (leftRoom_[static_cast<std::size_t>(i)]) return;
    leftRoom_[static_cast<std::size_t>(i)] = true;
    // Lowered for each departing seat even after the results are shown; only the match input below
    // is skipped then.
    --requiredToStart;
    if (FinishWindowActive) return;
    // In order with the match messages received before it.
    MatchFacts facts;
    lockstep_.receive({ReceivedInput::Kind::Input, {InputKind::Leave, i}, 0, 0, "Departure of seat " + std::to_string(i)}, facts);
    takeFacts(facts);
}

// Shows a seat that left the match: its panel, dice and pawns are cleared, then the end check runs
// with the new count.
void GameGUIController::showGone(const MatchFact& fact) {
    const int i = fact.seat;
    PlayerObject& seat = *playerObjects[static_cast<std::size_t>(i)];
    ActivePlayersInRoom = fact.playing;
    logInfo("Active players: " + std::to_string(ActivePlayersInRoom));
    if (PlayerAvatarController* panel = panelOf(seat)) panel->PlayerLeftRoom();
    if (seat.dice) seat.dice->setActive(false);
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening()) journal.record({.kind = MatchEventKind::SeatGone, .time = engine().now(), .seat = i});
    // Two passes: the pawns first come off their squares, since currentPosition is needed to find
    // them, and only then are they sent back. A pawn at 5 is removed from path[5]; one with a
    // negative position stands on no path square, and a walking one is not looked up.
    for (LudoPawnController* pawn : seat.pawns) {
        if (pawn->currentPosition < 0 || pawn->walking()) continue;
        LudoPathObjectController& square = *pawn->path[static_cast<std::size_t>(pawn->currentPosition)];
        // The square is laid out again only when RemovePawn reports success.
        if (square.RemovePawn(pawn)) layOutSquare(square);
    }
    for (LudoPawnController* pawn : seat.pawns) pawn->GoToInitPosition(false);
    CheckPlayersIfShouldFinishGame();
}

void GameGUIController::OnPlayerLeftRoom(const RealtimePlayer& player) {
    logInfo("Player disconnected: " + player.nickName);
    // The nickname is matched against seat ids, so the room's nicknames must carry those ids. A
    // name without a seat changes no seat.
    const int seat = GetPlayerPosition(player.nickName);
    if (seat >= 0) setPlayerDisconnected(seat);
    CheckPlayersIfShouldFinishGame();
}

void GameGUIController::leaveBtnClicked(int ch) {
    switch (ch) {
        case 0:
            if (leaveWindow && !leaveWindow->activeSelf()) leaveWindow->setActive(true);
            return;
        // For a player already placed, this leads to the results window instead of the menu.
        case 1: LeaveGame(false); return;
        case 2:
            if (leaveWindow) leaveWindow->setActive(false);
            return;
        default: return;
    }
}

void GameGUIController::LeaveGame(bool finishWindow) {
    // A placed player who asks to leave sees the results first. Passing true skips this detour and
    // really leaves, which is the way out once the results are open.
    if (iFinished && !finishWindow) {
        if (leaveWindow) leaveWindow->setActive(false);
        ShowGameFinishWindow();
        return;
    }
    GameManager& gm = GameManager::Instance();
    engine().media().record(engine().now(), MediaKind::Animation, "VideoAd", "AdOverlay");
    Prefs& prefs = Device::current().prefs();
    prefs.setInt("GamesPlayed", prefs.getInt("GamesPlayed", 1) + 1);
    // None of the steps after this reads a member of the controller; they work on the manager and
    // the device.
    engine().loadScene("MenuScene");
    keepAlive(StaticStrings::photonDisconnectTimeoutLong);
    if (auto* client = Device::current().find<RealtimeClient>()) client->leaveRoom(true);
    if (gm.identity) gm.identity->leftMatchRoom();
    gm.roomOwner = false;
    // Comes last because the identity is still read from the manager just above.
    gm.resetAllData();
}

void GameGUIController::ButtonClick(const std::string& id) {
    int s = GetPlayerPosition(id);
    // An unknown id falls back to seat 0, so the empty test below must come before the list is
    // indexed.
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

// The help shown follows setup_.mode, which a ReadyToPlay message can still change.
void GameGUIController::gameInfoClick() {
    switch (setup_.mode) {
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

// Records the screenshot before the share that goes with it.
void GameGUIController::ShareScreenShot() {
    engine().media().record(engine().now(), MediaKind::Screenshot, "match");
    engine().media().record(engine().now(), MediaKind::Share, std::string(StaticStrings::ShareScreenShotText));
}

}  // namespace parvanta
