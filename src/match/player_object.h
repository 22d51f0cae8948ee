// One seat of a match.
#pragma once

#include <string>
#include <vector>

#include "platform/element.h"
#include "player/my_player_data.h"

namespace parvanta {

class LudoPawnController;

class PlayerObject {
public:
    // Computer seats are those with a computer seat id. Every seat gets
    // made-up statistics for its player-info window.
    PlayerObject(std::string name, std::string id, Picture avatar);

    Element* dice = nullptr;
    std::vector<LudoPawnController*> pawns;
    Element* homeLockObjects = nullptr;
    bool canEnterHome = false;
    std::string name;
    Picture avatar;
    std::string id;
    Element* timer = nullptr;
    bool isActive = true;
    Element* avatarObject = nullptr;
    Element* chatBubble = nullptr;
    Element* chatBubbleText = nullptr;
    Element* chatBubbleEmoji = nullptr;
    Element* chatBubbleMeme = nullptr;
    MyPlayerData data;
    bool isBot = false;

    int slot = -1;  // screen slot the seat sits in
};

}  // namespace parvanta
