// What the online session shows of a room while its seats fill: the match
// lobby screen (ui) implements it and links itself in OnlineLinks while it
// exists. The session calls it; it never reaches the screen's widgets.
#pragma once

#include <string>

namespace parvanta {

class LobbyView {
public:
    // A person or a computer player takes opponent slot `slot` (0-2).
    virtual void playerJoined(int slot, const std::string& id) = 0;
    // The member of slot `slot` dropped out of a room that keeps him.
    virtual void playerDisconnected(int slot) = 0;
    virtual void showJoinFailed(const std::string& why) = 0;
    // The player may leave the room from now on.
    virtual void setCancelButton() = 0;
    // The code of the private room this player created.
    virtual void updateRoomId(const std::string& code) = 0;
    // Whether the private table's creator may start the match now.
    virtual void allowPrivateStart(bool allowed) = 0;
    // The room was left without a match: the lobby screen goes.
    virtual void close() = 0;

protected:
    ~LobbyView() = default;
};

}  // namespace parvanta
