// The join-by-code dialog of the private table: the player types the six-digit
// code a friend shared and joins that room. While it is shown it hears the
// service's room callbacks: the joined room's fee ("pc") becomes the fee of
// the match, and a failed join shows the failure dialog.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/realtime.h"
#include "online/next_table.h"

namespace parvanta {

class GameSetupController;

class JoinCodeDialog : public Behaviour, public RealtimeCallbacks {
public:
    static constexpr std::size_t kCodeLength = 6;

    // The table a joined room's fee goes to.
    explicit JoinCodeDialog(NextTable& table) : table_(table) { skipFrames(); }

    // Shown and hidden.
    void onEnable() override;
    void onDisable() override;

    // After every edit of the input.
    void onValueChanged();
    // An edit: the input now holds `text`.
    void setInput(const std::string& text);
    void joinByRoomId();

    void onJoinedRoom() override;
    void onJoinRoomFailed(short code, const std::string& message) override;

    Element* inputField = nullptr;
    Element* confirmationText = nullptr;
    Element* joinButton = nullptr;
    GameSetupController* GameConfiguration = nullptr;
    Element* failedDialog = nullptr;

private:
    NextTable& table_;
    bool listening_ = false;
};

}  // namespace parvanta
