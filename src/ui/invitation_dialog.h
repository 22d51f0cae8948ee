// The menu's invitation dialog: a friend invites this player into a private
// room. It shows who invites and the room's fee, with accept and reject. An
// accepted invitation joins the room by its code and opens the lobby; a
// player waiting in another room leaves it first, and the invited room is
// joined once the connection is back at the master server. A fee the coins do
// not cover shows the no-coins dialog instead, and nothing is left or joined.
// The component sits on an element that stays active with the menu, so it
// hears the service while its dialog is hidden.
#pragma once

#include <string>

#include "online/next_table.h"
#include "online/social_views.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/realtime.h"
#include "player/local_player.h"

namespace parvanta {

class InvitationDialog : public Behaviour, public RealtimeCallbacks, public InvitationView {
public:
    static constexpr const char* kInvitesText = " invite you to private room.";

    InvitationDialog(NextTable& table, const LocalPlayer& me) : table_(table), me_(me) { skipFrames(); }

    void awake() override;
    void onDestroy() override;

    void showInvitation(const Invitation& invitation, const std::string& fromUserId) override;
    void accept();
    void reject();

    void onConnectedToMaster() override;
    void onJoinedRoom() override;
    void onJoinRoomFailed(short code, const std::string& message) override;

    // Whether an accepted invitation waits for its room to be left.
    bool waitingToJoin() const { return leftRoom_ && !joined_; }
    const std::string& roomName() const { return invitation_.roomCode; }

    Element* dialog = nullptr;
    Element* text = nullptr;
    Element* payoutCoinsText = nullptr;
    Element* acceptButton = nullptr;
    Element* rejectButton = nullptr;
    Element* failedDialog = nullptr;  // the join-by-code failure, shared

private:
    void joinInvitedRoom();
    void hide();

    NextTable& table_;
    const LocalPlayer& me_;
    Invitation invitation_;
    bool registered_ = false;
    bool leftRoom_ = false;
    bool joined_ = false;
    bool joining_ = false;
};

}  // namespace parvanta
