// A device sitting at a match scene, seated straight from the shared state as
// matchmaking would leave it, with the realtime service in offline mode. The
// local player is "Me"; computer seats are "_BOT0".. in opponent slots.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/match_controller.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/offline_realtime.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"

namespace parvanta::test {

struct FixtureTable {
    MyGameMode mode = MyGameMode::Classic;
    int computerSeats = 1;
    int fee = 300;
    int firstSeat = 0;
    int coins = 10000;
    int gamesPlayed = 0;
    std::vector<int> botDice = std::vector<int>(100, 3);
    // Other devices' players, in the opponent slots after the computer seats.
    std::vector<std::string> humans;
    // The record's bought items: its "Chats", "Emoji" and "Meme" entries.
    std::string chats, emoji, meme;
    // The table's kind, when not the one its computer seats make (1: two
    // players, else four), and whether it plays on the service.
    std::optional<MyGameType> type;
    bool online = false;
};

class MatchFixture {
public:
    explicit MatchFixture(const FixtureTable& setup);

    Device& device() { return *device_; }
    NextTable& nextTable() { return NextTable::current(); }
    LocalPlayer& localPlayer() { return LocalPlayer::current(); }
    MatchController& gui();
    LudoGameController& rules();
    PlayerObject& seat(int index) { return *gui().seats().at(index); }
    LudoPawnController& pawn(int seatIndex, int pawnIndex) { return *seat(seatIndex).pawns.at(pawnIndex); }
    int mySeat() { return gui().myIndex(); }

    // Changes the match state and shows it, as a saved match resumed.
    void edit(const std::function<void(MatchState&)>& change);
    // Puts a pawn on a path index at once, as if it had walked there.
    void place(int seatIndex, int pawnIndex, int pathIndex);
    // The current seat has rolled `roll` and chooses a pawn.
    void awaitMove(int roll);
    // Runs the device until nothing more is scheduled before `seconds` pass.
    void run(double seconds);

private:
    std::unique_ptr<Device> device_;
    std::unique_ptr<Device::Scope> scopeHolder_;
};

}  // namespace parvanta::test
