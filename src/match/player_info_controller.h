// The player-info window: a player's avatar, name and every figure of his
// record. In the menu it shows the player's own, with the button that opens
// his profile; in a match any seat's, without it. The window's builder sets
// the fields before the window is first shown.
#pragma once

#include <array>
#include <string>

#include "match/player_info_text.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "player/my_player_data.h"

namespace parvanta {

class PlayerInfoController : public Behaviour {
public:
    PlayerInfoController() { skipFrames(); }

    // The picture the avatar image was built with stands in for a player
    // without one; the four-player wins go when the game has no such tables.
    void awake() override;

    // Opens the window for the local player: his profile can be edited.
    void showOwnPlayerInfo(const Picture& avatarSprite, const std::string& name, const MyPlayerData& data);
    // Opens the window for any player (a seat of a match).
    void showPlayerInfo(const Picture& avatarSprite, const std::string& name, const MyPlayerData& data);
    void fillData(const Picture& avatarSprite, const std::string& name, const MyPlayerData& data);

    Element* window = nullptr;
    Element* avatar = nullptr;
    Element* playername = nullptr;
    // The value of each figure, and its caption, indexed as kPlayerFigures.
    std::array<Element*, kPlayerFigureCount> values{};
    std::array<Element*, kPlayerFigureCount> captions{};
    Element* editProfileButton = nullptr;  // none in a match
    Picture defaultAvatar;

private:
    void open(bool editable, const Picture& avatarSprite, const std::string& name, const MyPlayerData& data);
    bool awoken_ = false;
};

}  // namespace parvanta
