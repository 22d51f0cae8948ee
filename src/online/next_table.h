// The table the local player is about to sit at: the menu's choices for the
// next match (mode, table kind, fee, offline or online), and the room as
// matchmaking fills it (the opponents' slots, the ready count, the computer
// script). Matchmaking and the menu's screens write it; it makes the
// MatchSetup the match scene is given, and is the MatchRoom the running match
// counts its ready seats in. The match reads nothing else of it. One per
// device, created on first access.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "match/match_room.h"
#include "match/match_setup.h"
#include "platform/element.h"
#include "platform/realtime.h"
#include "player/local_player.h"
#include "rules/game_modes.h"

namespace parvanta {

class NextTable final : public MatchRoom {
public:
    static NextTable& current();
    NextTable() = default;
    NextTable(const NextTable&) = delete;
    NextTable& operator=(const NextTable&) = delete;

    // Clears the per-match state so that a new match can be set up.
    void resetAllData();

    // The match this table begins: `me` in the first seat, the opponents in
    // the order their slots filled. `client` (may be null) tells whether the
    // service plays in offline mode.
    MatchSetup matchSetup(const LocalPlayer& me, const RealtimeClient* client) const;

    // --- the table as its running match sees it
    int readySeats() const override { return readyPlayersCount; }
    void computerSeatReady() override { ++readyPlayersCount; }
    // The running match, whose homes a late ReadyToPlay locks.
    void follow(HomeLocks* match) override { followedMatch_ = match; }
    HomeLocks* followedMatch() const { return followedMatch_; }
    void matchLeft() override;

    // --- choices for the next match
    MyGameMode mode = MyGameMode::Classic;
    MyGameType type = MyGameType::TwoPlayer;
    int requiredPlayers = 4;
    int tableNumber = 0;  // the seats of the table button last pressed
    int payoutCoins = 15000000;
    bool offLineActive = false;
    bool offlineMode = false;
    bool joinedByCode = false;
    std::string privateRoomID;
    bool roomOwner = false;

    // --- lobby and room (three opponent slots; "" is an empty slot)
    std::vector<std::string> opponentsIDs = std::vector<std::string>(3);
    std::vector<std::string> opponentsNames = std::vector<std::string>(3);
    std::vector<Picture> opponentsAvatars = std::vector<Picture>(3);
    int currentPlayersCount = 0;
    int readyPlayersCount = 1;
    int firstPlayerInGame = 0;
    bool masterModeKnown = false;  // the master's ReadyToPlay told the mode
    std::vector<int> botDiceValues;
    std::vector<float> botDelays;
    bool gameSceneStarted = false;
    // Seconds each turn may last.
    float playerTime = 20.0f;

private:
    HomeLocks* followedMatch_ = nullptr;
};

}  // namespace parvanta
