// The "Add friend" button of a seat's player info in an online match. It is
// offered for another person's seat only: not for a computer seat (no room
// member plays it), not for one's own, not for a friend already, and not
// without the social services. A tap records the request with the server and
// sends the match message that shows it to that player (177).
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class FriendsSeatButton : public Behaviour {
public:
    FriendsSeatButton() { skipFrames(); }

    void awake() override;

    // The player info of the seat whose id (its player's nick) is `seatId`
    // was opened.
    void showFor(const std::string& seatId);
    void askToBeFriends();

    // The user id the button would ask; empty while it is hidden.
    const std::string& askedUserId() const { return userId_; }

private:
    std::string userId_;
    std::string seatId_;
    std::string seatNick_;
};

}  // namespace parvanta
