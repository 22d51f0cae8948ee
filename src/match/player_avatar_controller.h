// A seat's avatar panel on the match screen: the player's name and picture,
// his turn timer, and the markers the standings put on it (crown for the
// first finisher, place badge, "left the room"). It also holds the seat's
// state for the match controller: playing (Active), placed (finished) or gone
// (neither).
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"

namespace parvanta {

class PlayerAvatarController : public Behaviour {
public:
    PlayerAvatarController() { skipFrames(); }
    Element* Name = nullptr;            // text
    Element* Avatar = nullptr;          // image
    Element* Timer = nullptr;           // turn timer ring
    Element* leftRoomObject = nullptr;  // shown once the player has left
    Element* MainObject = nullptr;      // the panel itself
    Element* Crown = nullptr;           // shown on the first finisher
    Element* Position = nullptr;        // place badge
    std::vector<Picture> PositionSprites;  // badge picture of place 1, 2, 3, ...
    bool Active = true;     // still taking turns
    bool finished = false;  // placed in the standings
    Sound PlayerLeftRoomAudio;

    // A placed seat keeps its panel as it is: leaving after finishing costs
    // nothing and shows nothing.
    void playerLeftRoom();
    // Shows the place badge with the picture of that 1-based place. A place
    // without a picture is logged and leaves the badge as it was.
    void setPositionSprite(int place);
    // The panel shows nothing more when its seat finishes: the match controller
    // puts crown and badge on it.
    void playerFinishedGame();
};

}  // namespace parvanta
