/*
 * Settles a match for this device while its facts are being shown. attach comes first and seated
 * next, because the prizes need both the setup's fee and the seat count. Placed and gone facts
 * then update one shared playing count and the panels' Active and finished flags, and both end in
 * checkIfOver, which may use the hooks to have the local player placed. showResults later sorts
 * the seats by those flags, and leaveMatch closes the match by loading the menu.
 */
#include "match/match_standings.h"

#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/match_journal.h"
#include "match/match_room.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "match/local_nick_name.h"
#include "match/results_window.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/raise_event.h"
#include "platform/realtime.h"
#include "player/bounded_sum.h"
#include "player/static_strings.h"
#include "player/video_advert.h"
#include "player/wallet.h"
#include "wire/match_codes.h"
#include "wire/number_text.h"

namespace parvanta {
namespace {

// Null when the seat has no avatar object, so callers test the result before using it.
PlayerAvatarController* panelOf(const PlayerObject& seat) {
    return seat.avatarObject ? seat.avatarObject->get<PlayerAvatarController>() : nullptr;
}

void keepAlive(float seconds) {
    if (auto* client = Device::current().find<RealtimeClient>()) client->setKeepAliveInBackground(seconds);
}

// Without a listening journal the event is simply dropped.
void record(MatchEvent event) {
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening()) journal.record(event);
}

}  // namespace

// The setup and the record are kept by address, so they must outlive this object's use of them.
// wallet and record may be null: the fee and the prize are then logged instead of settled.
void MatchStandings::attach(Engine& engine, const MatchSetup& setup, Wallet* wallet, const MyPlayerData* record,
                            MatchRoom* room, Hooks hooks) {
    room_ = room;
    engine_ = &engine;
    setup_ = &setup;
    wallet_ = wallet;
    record_ = record;
    hooks_ = std::move(hooks);
}

// Needs attach first, as the fee is read from setup_. The vector is kept by address and must stay
// alive, and facts index it directly by seat number.
void MatchStandings::seated(const std::vector<std::shared_ptr<PlayerObject>>& seats, int mySeat, const std::string& myId) {
    seats_ = &seats;
    mySeat_ = mySeat;
    myId_ = myId;
    playing_ = static_cast<int>(seats.size());
    prizes_ = prizesFor(setup_->fee, playing_);
    if (firstPrizeText) firstPrizeText->text = formatGeneral(prizes_.first);
    if (secondPrizeText) secondPrizeText->text = formatGeneral(prizes_.second);
    // Without a second prize its box goes, and the first prize takes over that position.
    if (prizes_.second == 0 && secondPrizeObject) {
        secondPrizeObject->setActive(false);
        if (firstPrizeObject) firstPrizeObject->position = secondPrizeObject->position;
    }
}

void MatchStandings::chargeEntryFee() {
    if (!wallet_ || !record_) {
        logError("The match was given no wallet: no fee is charged");
        return;
    }
    StringDictionary played;
    // The new total is sent, not a step of one: a record with 41 games sends "42", in the same
    // wallet call that takes the fee.
    played.set(MyPlayerData::GamesPlayedKey,
               formatInt(boundedSum(record_->getPlayedGamesCount(), 1, MyPlayerData::GamesPlayedKey)));
    wallet_->change(Currency::Coins, -static_cast<long long>(setup_->fee), played);
}

void MatchStandings::payPrize(int place) {
    // Prizes are whole coins, stored as plain decimal integers.
    long long prize = 0;
    // The cast drops any fraction. A place from 3 on returns before any sound or wallet call.
    if (place == 1) prize = static_cast<long long>(prizes_.first);
    else if (place == 2) prize = static_cast<long long>(prizes_.second);
    else return;
    // Played before the wallet test, so a winner hears it even when no prize can be paid.
    if (place == 1) engine_->playSound(winSound);
    if (!wallet_ || !record_) {
        logError("The match was given no wallet: the prize of place " + std::to_string(place) + " is not paid");
        return;
    }
    StringDictionary statistics;
    const auto add = [&statistics](const std::string& key, int value, long long change) {
        statistics.set(key, formatInt(boundedSum(value, change, key)));
    };
    add(MyPlayerData::TotalEarningsKey, record_->getTotalEarnings(), prize);
    // Wins are counted by table type: first place on a two-player table raises only the two-player
    // count, and second place adds to the earnings alone.
    if (place == 1 && setup_->type == MyGameType::TwoPlayer)
        add(MyPlayerData::TwoPlayerWinsKey, record_->getTwoPlayerWins(), 1);
    if (place == 1 && setup_->type == MyGameType::FourPlayer)
        add(MyPlayerData::FourPlayerWinsKey, record_->getFourPlayerWins(), 1);
    wallet_->change(Currency::Coins, prize, statistics);
}

// A seat placed by the match: its panel, badge and crown, and for the
// local player his prize and the news for the others.
void MatchStandings::showPlaced(const MatchFact& fact) {
    const int p = fact.seat;
    const auto& placed = (*seats_)[static_cast<std::size_t>(p)];
    PlayerAvatarController* panel = panelOf(*placed);
    logInfo("SET FINISH");
    playing_ = fact.playing;
    // Kept in the order the facts arrive; the results window turns this order into rows and
    // places.
    finished_.push_back(placed);
    const int place = fact.place;
    if (panel && panel->Name) panel->Name->text.clear();
    if (panel) {
        // Both flags matter: finished tells a placed seat from one that left, and makes a later
        // playerLeftRoom do nothing.
        panel->Active = false;
        panel->finished = true;
        if (place == 1 && panel->Crown) panel->Crown->setActive(true);
    }
    if (placed->dice) placed->dice->setActive(false);
    record({.kind = MatchEventKind::SeatPlaced, .time = engine_->now(), .seat = p, .place = place});
    if (p == mySeat_) {
        keepAlive(StaticStrings::longKeepAliveSeconds);
        // Set before checkIfOver below: with one seat still playing, an unset flag would send a
        // player already placed into stopAndFinish.
        iFinished_ = true;
        if (playing_ >= 0) raiseToOthers(code(RoomEventCode::FinishedGame), myId_);
        payPrize(place);
    }
    if (panel) panel->setPositionSprite(place);
    checkIfOver();
}

void MatchStandings::showGone(const MatchFact& fact) {
    const int i = fact.seat;
    PlayerObject& seat = *(*seats_)[static_cast<std::size_t>(i)];
    playing_ = fact.playing;
    logInfo("Active players: " + std::to_string(playing_));
    if (PlayerAvatarController* panel = panelOf(seat)) panel->playerLeftRoom();
    if (seat.dice) seat.dice->setActive(false);
    record({.kind = MatchEventKind::SeatGone, .time = engine_->now(), .seat = i});
    for (LudoPawnController* pawn : seat.pawns) {
        // A negative position has no square to index, and a walking pawn is not taken off one
        // here. Both still go to the yard in the loop below.
        if (pawn->currentPosition < 0 || pawn->walking()) continue;
        LudoPathObjectController& square = *pawn->path[static_cast<std::size_t>(pawn->currentPosition)];
        if (square.removePawn(pawn)) layOutSquare(square);
    }
    for (LudoPawnController* pawn : seat.pawns) pawn->goToYard(false);
    checkIfOver();
}

// What only this device decides about the end: its own player placed as
// the last one playing, or the tip shown while others play on after him.
// The match state places a computer seat left alone and ends the match
// when nobody plays (the results window opens then).
void MatchStandings::checkIfOver() {
    if (resultsShown_ || !seats_) return;
    // With two seats, once the other is placed or gone, playing_ is 1 and the local player is
    // finished too. With four seats and the local player placed first, playing_ is 3 and only the
    // tip appears.
    if (playing_ == 1 && !iFinished_) {
        stopAndFinish();
    } else if (playing_ >= 2 && iFinished_) {
        if (tipButton) tipButton->setActive(true);
    }
}

void MatchStandings::stopAndFinish() {
    if (hooks_.stopTimers) hooks_.stopTimers();
    if (hooks_.finishMe) hooks_.finishMe();  // its MatchOver fact opens the results window
}

void MatchStandings::showResults() {
    if (resultsShown_) return;
    // Raised before anything is shown: later calls return at once, and the match controller tests
    // it before it ends or drives a turn.
    resultsShown_ = true;
    if (resultsPanel) resultsPanel->setActive(true);
    std::vector<std::shared_ptr<PlayerObject>> stillPlaying;
    if (seats_)
        for (const auto& seat : *seats_) {
            PlayerAvatarController* panel = panelOf(*seat);
            // A seat that left is neither Active nor finished, so it lands in neither list and
            // gets no row.
            if (panel && panel->Active && !panel->finished) stillPlaying.push_back(seat);
        }
    if (resultsWindow) {
        // Must be set before show, which uses it to find the local player among the seats.
        resultsWindow->localPlayerId = myId_;
        resultsWindow->show(finished_, stillPlaying, static_cast<int>(prizes_.first), static_cast<int>(prizes_.second));
    }
    record({.kind = MatchEventKind::ResultsShown, .time = engine_->now()});
}

void MatchStandings::leaveClicked(int choice) {
    switch (choice) {
        case 0:
            if (leaveWindow && !leaveWindow->activeSelf()) leaveWindow->setActive(true);
            return;
        case 1: leaveMatch(false); return;
        case 2:
            if (leaveWindow) leaveWindow->setActive(false);
            return;
        default: return;
    }
}

void MatchStandings::leaveMatch(bool fromResults) {
    // A placed player who confirms the leave window gets the results first; the call from the
    // results window passes true and goes on to leave.
    if (iFinished_ && !fromResults) {
        if (leaveWindow) leaveWindow->setActive(false);
        showResults();
        return;
    }
    // On the kept object: the video plays over the menu this loads.
    if (VideoAdvert* advert = VideoAdvert::shared()) advert->show(0);
    Prefs& prefs = Device::current().prefs();
    // An unset count reads as 1, so the first match left stores 2.
    prefs.setInt("GamesPlayed", prefs.getInt("GamesPlayed", 1) + 1);
    MatchRoom* room = room_;  // the scene this object belongs to may be gone once the menu loads
    // No member is read after this call: the room was copied above, and the rest goes through
    // Device or free functions.
    engine_->loadScene("MenuScene");
    keepAlive(StaticStrings::longKeepAliveSeconds);
    if (auto* client = Device::current().find<RealtimeClient>()) client->leaveRoom(true);
    leftMatchRoom();
    if (room) room->matchLeft();
}

void MatchStandings::tipClicked() {
    if (tipPanel) tipPanel->setActive(!tipPanel->activeSelf());
}

}  // namespace parvanta
