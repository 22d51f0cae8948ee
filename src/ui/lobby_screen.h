// The match lobby screen: the local player's avatar, one slot per opponent
// seat filling as people and computer players arrive, the waiting text, and
// for a private table its creator made the room code, share and invite
// buttons and a start button. Matchmaking drives it through PlayerJoined and
// PlayerDisconnected; PlayerJoined is also where arrivals are counted and
// where the master client decides to wait longer or to start the match.
#pragma once

#include <array>
#include <string>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "online/lobby_view.h"
#include "online/next_table.h"

namespace parvanta {

class LobbyScreen : public Behaviour, public LobbyView {
public:
    static constexpr const char* kFetchingText = "Fetching...";
    static constexpr const char* kWaitingText = "Waiting for other players...";
    static constexpr const char* kComputerText = "Computer is getting ready...";
    static constexpr const char* kShareChooserTitle = "Select App To Share With";

    // The table whose room the screen shows filling.
    explicit LobbyScreen(NextTable& table) : table_(table) {}

    void awake() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void reset();
    void playerJoined(int index, const std::string& id) override;
    void playerDisconnected(int index) override;
    void setCancelButton() override;
    void updateRoomId(const std::string& id) override;
    void allowPrivateStart(bool allowed) override;
    void close() override;
    void cancelWaitingForPlayer();
    void startGamePrivate();
    void shareCode();
    void showJoinFailed(const std::string& error) override;

    // Shows the progress indicator of each opponent seat the table has;
    // reset does this too, a caller that changes the seat count after it
    // calls it again.
    void showOpponentSeats();
    // The invitation text shareCode hands to the share sheet.
    std::string shareText() const;

    Sound playerJoin{sounds::kLobbyPlayerJoined};
    Sound playerLeft{sounds::kLobbyPlayerLeft};
    Element* FailedToJoinRoomWindow = nullptr;
    Element* CancelButton = nullptr;
    Element* startButtonPrivate = nullptr;
    Element* RoomIDObject = nullptr;
    Element* RoomIDText = nullptr;
    Element* clientObj = nullptr;
    Element* clientLoadingText = nullptr;
    std::array<Element*, 3> OppoProgressBar{};
    std::array<Element*, 3> OppoAvatar{};
    std::array<Element*, 3> OppoAvatarImage{};
    std::array<Element*, 3> InviteToJoinButtons{};
    Element* matchPlayersCanvas = nullptr;

private:
    // A private table this player creates (not one he joined by code).
    bool isCreator() const;
    bool isMaster() const;

    NextTable& table_;
};

}  // namespace parvanta
